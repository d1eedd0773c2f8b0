#pragma once
// The UI module in one include: canvas and layout, widgets, layout groups, the
// event system, the pointer-event listener, the draw list and the dump.
//
// Template settings by component type (all optional; colours are [r, g, b(, a)] or
// "#RRGGBB(AA)", sizes in layout units):
//   Canvas          referenceResolution [w, h], sortingOrder
//   Image           sprite (path or "atlas#entry"), color, raycastTarget,
//                   imageType Simple|Sliced|Filled, fillMethod Horizontal|Vertical|Radial360
//                   (implies Filled), fillAmount, fillOrigin (0.. or Left|Right|Bottom|Top),
//                   fillClockwise, preserveAspect, border [l, b, r, t] (sprite pixels),
//                   nativeSize (bool), material {shader, floats {}, vectors {}}
//   Text            text, font, fontSize, color, alignment (UpperLeft .. LowerRight),
//                   outlineColor, outlineWidth, bestFit, lineSpacing,
//                   horizontalOverflow Wrap|Overflow, wrap, raycastTarget
//   Button          interactable, normalColor, pressedColor, disabledColor, targetGraphic
//                   (child name), onClick [{target, method, arg}] (delivered through OnMessage)
//   Slider          value, minValue, maxValue, fillRect (child path, default "Fill"),
//                   interactable (default false: a display bar)
//   ScrollRect      content (child path, default "Content"), viewport (default "Viewport"
//                   or itself), horizontal, vertical, movementType Unrestricted|Elastic|Clamped,
//                   elasticity, inertia, decelerationRate
//   GridLayoutGroup cellSize, spacing [x, y], padding [l, r, t, b], childAlignment,
//                   startCorner UpperLeft|UpperRight|LowerLeft|LowerRight,
//                   startAxis Horizontal|Vertical, constraint Flexible|FixedColumnCount|
//                   FixedRowCount, constraintCount
//   HorizontalLayoutGroup, VerticalLayoutGroup
//                   spacing, padding, childAlignment, childControlWidth/Height,
//                   childForceExpandWidth/Height
//   ContentSizeFitter horizontalFit, verticalFit: Unconstrained|PreferredSize
//   RectMask2D, PointerListener: no settings; EventSystem: dragThreshold (pixels)
#include "engine/ui/canvas.h"
#include "engine/ui/color_target.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/pointer_listener.h"
#include "engine/ui/ui_dump.h"
#include "engine/ui/widgets.h"
