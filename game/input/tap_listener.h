#pragma once
#include "engine/input/pointer_events.h"
#include "engine/scene/component.h"
#include "game/input/input_manager.h"

class TapLink;

// The tap area of a site (a field's farmers, the market): a component on the
// area's collider that registers the touch with InputManager on pointer-down,
// while its target takes taps and the touch is not over the interface, and
// hands the tap to its target.
class TapListener : public engine::Component, public ITapHandler, public engine::IPointerDownHandler {
 public:
  // What a listener hands its taps to.
  class Target {
   public:
    // Whether a touch on the area may become a tap now.
    virtual bool TakesTaps() const { return true; }
    virtual void OnAreaTap() = 0;

   protected:
    ~Target() = default;
  };

  // Puts a listener on `area` for `target`. `link` is the target's end: the
  // two stay hooked until either goes (see TapLink).
  static TapListener& Attach(engine::GameObject& area, Target& target, TapLink& link);

  Target* GetTarget() const { return target_; }

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnTap() override;

 protected:
  void OnDestroy() override;

 private:
  friend class TapLink;
  Target* target_ = nullptr;
  TapLink* link_ = nullptr;
};

// The target's end of its link to a TapListener, kept as a member of the
// target. Destroying or resetting it unhooks the listener, so no tap reaches
// a target that is gone; a listener destroyed first clears it.
class TapLink {
 public:
  TapLink() = default;
  TapLink(const TapLink&) = delete;
  TapLink& operator=(const TapLink&) = delete;
  ~TapLink() { Reset(); }

  TapListener* Listener() const { return listener_; }
  void Reset();

 private:
  friend class TapListener;
  TapListener* listener_ = nullptr;
};
