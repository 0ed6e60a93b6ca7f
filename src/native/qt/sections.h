// Builders of the window's parts; each creates its controls at their frames
// and wires them to the controller's actions.
#pragma once

#include "native/qt/controller.h"

namespace ztqt {

inline constexpr int kContentWidth = 500;
inline constexpr int kContentHeight = 504;
inline constexpr int kSectionHeight = 354;
inline constexpr int kRowHeight = 40;

void buildCommonViews(Widgets& ui, ZTController* controller, int show);
void buildPairView(Widgets& ui, ZTController* controller);
void buildDropPanel(Widgets& ui, ZTController* controller);
void buildMainView(Widgets& ui, ZTController* controller);
// Chains the content's Tab stops in the order they show on the screen.
void orderTabsAsShown(QWidget* content);

}  // namespace ztqt
