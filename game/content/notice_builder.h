#pragma once
// The lines under the bar along the top: the notice line (UINotice) and the goal strip
// (UIGoalStrip).
namespace engine {
class RectTransform;
}
class UIManager;

namespace content {

// Hangs the notice line from the bottom edge of `bar`, in the bar's units.
void BuildNotice(engine::RectTransform& bar, UIManager& ui);
// Hangs the goal strip from the bottom edge of `bar`; the notice line, built after, stands over it.
void BuildGoalStrip(engine::RectTransform& bar, UIManager& ui);

}  // namespace content
