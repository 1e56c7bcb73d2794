#pragma once
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/color.h"
#include "game/sites/recipe_data.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class TimedResourceField;

// One recipe card of the timed-resource popup. It shows the recipe's icon and
// name and, by the state of its slot, a locked look, a "COOK" button with the
// recipe's duration, or the time left with a progress fill while it cooks.
// Clicking "COOK" starts the recipe in the building.
class UITimedResourceSlot : public engine::Component {
 public:
  enum class Look { None, Locked, Idle, Cooking };

  // Shows `recipe` of the building's slot `index`: locked or open.
  void Init(TimedResourceField* field, const RecipeData& recipe);
  // Brings the card up to date with its slot.
  void Refresh();
  // Bound to the card's button: starts the recipe when the slot is free.
  void OnClick();
  // Forgets the building: the card shows nothing new until the next Init.
  void Clear();

  // What the card shows, for the headless driver and tests.
  Look CurrentLook() const;
  bool IsCooking() const { return isCooking_; }
  bool IsUnlocked() const { return isUnlocked_; }
  std::string TopText() const;
  std::string BotText() const;
  float FillAmount() const;
  engine::Button* GetButton() const { return button; }

  // Design data.
  int index = 0;  // the slot shown; the card's position in the popup
  engine::GameObject* unlockedGo = nullptr;
  engine::Button* button = nullptr;  // "COOK"
  engine::Image* resourceIcon = nullptr;
  engine::Image* fill = nullptr;  // cooking progress, 0 to 1
  engine::GameObject* waitToCookBackground = nullptr;
  engine::Text* recipeNameText = nullptr;
  engine::Text* botText = nullptr;  // the recipe's duration, or "cooking"
  engine::Color darkerColor{0.35f, 0.25f, 0.15f, 1.0f};  // the top line while cooking
  engine::Text* topText = nullptr;  // "COOK", or the time left
  engine::GameObject* lockGo = nullptr;
  engine::Image* resourceIconLock = nullptr;
  engine::Text* recipeNameTextLock = nullptr;

 protected:
  // Advances the countdown and the fill while the recipe cooks.
  void Update() override;

 private:
  void LockState();
  void InstantUnlockState();
  void UnlockState();
  void ShowUnlocked();
  // The text only changes when the whole second shown changes, so a
  // countdown does not build a string every frame; `force` rewrites it.
  void RefreshCooldown(bool force);
  std::string DurationText() const;

  bool isCooking_ = false;
  bool isUnlocked_ = false;
  TimedResourceField* currentField_ = nullptr;
  RecipeData recipe_;
  double shownSeconds_ = 0.0;
};
