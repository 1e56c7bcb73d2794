/*
 * Fades a graphic's own alpha by its enclosing groups' combined alpha.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/canvas.h"

namespace engine {

Color Graphic::EffectiveColor() const { return color_.WithAlpha(color_.a * CanvasGroup::AlphaFor(gameObject())); }

}  // namespace engine
