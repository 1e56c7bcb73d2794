#pragma once
// The notice line under the bar along the top (UINotice).
namespace engine {
class RectTransform;
}
class UIManager;

namespace content {

// Hangs the notice line from the bottom edge of `bar`, in the bar's units.
void BuildNotice(engine::RectTransform& bar, UIManager& ui);

}  // namespace content
