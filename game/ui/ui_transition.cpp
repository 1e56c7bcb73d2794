/*
 * Fades the full-screen cover and decides when it takes taps. Show and Hide run the same tween in
 * opposite directions through StartFade, while InstantShow sets the end state directly; each kills
 * the running fade first, so the latest call wins.
 */
#include "game/ui/ui_transition.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

float UITransition::Alpha() const { return group ? group->Alpha() : 0.0f; }

bool UITransition::BlocksTaps() const {
  // Without a group, being active in the scene is enough to block.
  return gameObject().ActiveInHierarchy() && (!group || group->BlocksRaycasts());
}

void UITransition::LetTapsThrough() {
  if (group) group->SetBlocksRaycasts(false);
}

void UITransition::InstantShow() {
  fade_.Kill(false);
  fadingOut_ = false;
  if (group) {
    group->SetAlpha(1.0f);
    group->SetBlocksRaycasts(true);
  }
  gameObject().SetActive(true);
}

void UITransition::StartFade(float from, float to, bool deactivateAtEnd) {
  // Killed without completing: the end of an earlier fade-out would switch off a cover that is
  // being shown again.
  fade_.Kill(false);
  fadingOut_ = deactivateAtEnd;
  engine::CanvasGroup* g = group;
  // Uncovering, the farm shows through and takes the taps at once; covering,
  // the cover takes them from the start.
  if (g) g->SetBlocksRaycasts(!deactivateAtEnd);
  engine::GameObject* obj = &gameObject();
  fade_ = engine::tween::Float(from, to, FadeDuration,
                               [g](float a) {
                                 if (g) g->SetAlpha(a);
                               })
              .SetLink(obj)
              .OnStart([g, obj, from] {
                if (g) g->SetAlpha(from);
                obj->SetActive(true);
              });
  if (deactivateAtEnd) fade_.OnComplete([obj] { obj->SetActive(false); });
}

void UITransition::Show() { StartFade(0.0f, 1.0f, false); }

void UITransition::Hide() { StartFade(1.0f, 0.0f, true); }
