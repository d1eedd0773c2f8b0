#pragma once
// The UI module in one include: canvas and layout, widgets, layout groups, the
// event system, the pointer-event listener, the draw list and the dump.
#include "engine/ui/canvas.h"
#include "engine/ui/color_target.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/pointer_listener.h"
#include "engine/ui/ui_dump.h"
#include "engine/ui/widgets.h"

namespace engine::ui {

// Registers the UI component types by the names templates use ("Canvas", "Image",
// "Text", "Button", ...). Called from RegisterEngineComponents.
void RegisterUiComponents();

}  // namespace engine::ui
