#pragma once
// The strip under the bar, once the tutorial is done: the next purchase that opens something
// on this farm (its cheapest site not yet bought, else the sign to the next farm, else the
// barn's or the market's automation), its price, and a bar of the money toward it. While a
// site is still to buy, the next level that adds a farmer or a plot to the crop field bought
// last (the one being built up) takes its place when the levels up to it cost less than the
// site. A tap glides the view to it. The bar keeps the strip's height out of the camera's view, so it
// covers no label; it gives way to the notice line while one is shown.
#include <string>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
class Farm;
class FarmSign;
class UIHudBar;
class UINotice;

class UIGoalStrip : public engine::Component {
 public:
  static constexpr float kHeightPoints = 44.0f;
  static constexpr float kFontSize = 21.0f;

  // Farmer, Plot: the next level of a crop field that adds a farmer (and maybe a plot too), or a
  // plot alone.
  enum class Kind { None, Site, Sign, BarnAutomation, MarketAutomation, Farmer, Plot };
  struct Goal {
    Kind kind = Kind::None;
    int site = -1;                             // the site's index on the line, for Kind::Site, Farmer, Plot
    const std::string* name = nullptr;         // the site's own name, for Kind::Site, Farmer, Plot
    int level = 0;                             // the level to reach, for Kind::Farmer, Plot
    int farmers = 0, plots = 0;                // what that level adds, for Kind::Farmer, Plot
    const std::string* farmersName = nullptr;  // the upgrade popup's names of the two rows
    const std::string* plotsName = nullptr;
    double price = 0.0;                        // for Farmer and Plot: every level on the way, summed
    float x = 0.0f;                            // where it stands along the line (world x)
  };

  // The goal on `farm` (with its sign, if any) once the tutorial is done: the first of the
  // list above that is still to buy; Kind::None when nothing is left or the tutorial runs.
  static Goal Choose(const Farm* farm, const FarmSign* sign, bool tutorialDone);
  // The short name of a kind: the strip's text for the sign and the automations, the headless
  // driver's name for the others ("site", "farmer", "plot").
  static const char* KindName(Kind kind);

  const Goal& Shown() const { return goal_; }
  // Drawn now (hidden under an open popup); HasGoal: a goal is chosen and its room kept.
  bool IsShown() const;
  bool HasGoal() const;
  // Money over price, within 0 and 1.
  float Progress() const { return progress_; }
  const std::string& Text() const { return text_; }
  // Glides the view to the goal (the strip's tap).
  void BringIntoView() const;

  // Design data.
  engine::GameObject* box = nullptr;     // shown with a goal
  engine::Text* label = nullptr;
  engine::RectTransform* fill = nullptr;  // the bar's fill, grown from the left
  UIHudBar* hud = nullptr;
  const UINotice* notice = nullptr;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  // Makes `goal` (the site to buy) the next level of the field being built up that adds a
  // farmer or a plot, when the levels up to it cost less.
  static void NearerLevel(const Farm& farm, Goal& goal);
  static bool PopupOpen();
  void Show(const Goal& goal, bool drawn);

  Goal goal_;
  float progress_ = -1.0f;
  std::string text_;
  const Farm* signFarm_ = nullptr;  // the farm `sign_` was found on; both cleared on FarmEnd/FarmBegin
  const FarmSign* sign_ = nullptr;
  bool farmLeaving_ = false;  // between FarmEnd and the next FarmBegin
  engine::Subscription farmEnd_;
  engine::Subscription farmBegin_;
};
