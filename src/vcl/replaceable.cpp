/*
 * Defines all 31 replaceable slots, each constant-initialised with its name and its framework
 * original, and reports on them. A slot's name is the text ReportSlotRefusal writes when Replace
 * refuses an install. ReplaceableSlotStates hands that name back beside whether the slot now holds
 * something other than its original. A shut-down check that runs after every Restore therefore
 * sees Replaced false in each entry. A slot added here must also be added to the list in
 * ReplaceableSlotStates, or no such check will ever see it.
 */
#include "vcl/replaceable.h"

#include "vcl/win_api.h"

#include "rtl/wide_string.h"
#include "vcl/colors.h"
#include "vcl/control_access.h"
#include "vcl/forms.h"
#include "vcl/image.h"
#include "vcl/picture.h"
#include "vcl/scrolling_win_control.h"

// Builds the text by concatenation. For example, name "ColorToRGB" with reason "already replaced"
// gives "Replaceable slot ColorToRGB: already replaced". OutputDebugStringW returns nothing, so
// the refusal shows only under a debugger or a tool that captures debug output; the caller learns
// of it through Replace's false.
void ReportSlotRefusal(const char16_t* slot_name, const char16_t* reason) {
  const String text = String(u"Replaceable slot ") + slot_name + u": " + reason;
  OutputDebugStringW(WideCStr(text));
}

// Constant-initialised: every slot holds its original before any code runs.
constinit TReplaceableSlot<TColor(TColor)> ColorToRGBSlot(u"ColorToRGB", &DefaultColorToRGB);
// constinit makes a slot fail to compile unless its constructor runs as a constant expression.
// Calls from other files' static initialisers therefore never meet a slot that is not yet set up.
constinit TReplaceableSlot<bool(StringView, int32_t&)> IdentToColorSlot(u"IdentToColor", &DefaultIdentToColor);
constinit TReplaceableSlot<bool(int32_t, String&)> ColorToIdentSlot(u"ColorToIdent", &DefaultColorToIdent);
constinit TReplaceableSlot<void(const TGetStrProc&)> GetColorValuesSlot(u"GetColorValues", &DefaultGetColorValues);

// The picture slots take the picture by reference, so a replacement works on the caller's own
// object.
constinit TReplaceableSlot<void(TPicture&, TFiler&)> PictureDefinePropertiesSlot(u"TPicture.DefineProperties",
                                                                                &DefaultPictureDefineProperties);
constinit TReplaceableSlot<void(TPicture&, const String&)> PictureLoadFromFileSlot(u"TPicture.LoadFromFile",
                                                                                  &DefaultPictureLoadFromFile);

// From here on the originals are the Default... functions of control_access.h. Each name follows
// the pattern Class.Method, which is what refusals and ReplaceableSlotStates report.
constinit TReplaceableSlot<void(TControl&, bool, bool)> InvalidateControlSlot(u"TControl.InvalidateControl",
                                                                             &DefaultInvalidateControl);
constinit TReplaceableSlot<void(TControl&, int32_t, int32_t, int32_t, int32_t)> SetBoundsSlot(u"TControl.SetBounds",
                                                                                             &DefaultSetBounds);
constinit TReplaceableSlot<void(TControl&)> ResizeSlot(u"TControl.Resize", &DefaultResize);
constinit TReplaceableSlot<void(TControl&)> UpdateAnchorRulesSlot(u"TControl.UpdateAnchorRules",
                                                                  &DefaultUpdateAnchorRules);
constinit TReplaceableSlot<void(TControl&)> RequestAlignSlot(u"TControl.RequestAlign", &DefaultRequestAlign);
constinit TReplaceableSlot<void(TControl&, int32_t&, int32_t&, int32_t&, int32_t&)> ConstrainedResizeSlot(
    u"TControl.ConstrainedResize", &DefaultConstrainedResize);
constinit TReplaceableSlot<void(TScrollingWinControl&, TRect&)> ScrollingAdjustClientRectSlot(
    u"TScrollingWinControl.AdjustClientRect", &DefaultScrollingAdjustClientRect);
constinit TReplaceableSlot<TRect(const TControl&)> GetBoundsRectSlot(u"TControl.GetBoundsRect", &DefaultGetBoundsRect);
constinit TReplaceableSlot<void(TControl&, const TRect&)> SetBoundsRectSlot(u"TControl.SetBoundsRect",
                                                                           &DefaultSetBoundsRect);
constinit TReplaceableSlot<TPoint(const TControl&)> GetClientOriginSlot(u"TControl.GetClientOrigin",
                                                                       &DefaultGetClientOrigin);
constinit TReplaceableSlot<TPoint(const TControl&, TPoint)> ClientToScreenSlot(u"TControl.ClientToScreen",
                                                                              &DefaultClientToScreen);
constinit TReplaceableSlot<TPoint(const TControl&, TPoint)> ScreenToClientSlot(u"TControl.ScreenToClient",
                                                                              &DefaultScreenToClient);
constinit TReplaceableSlot<TPoint(const TControl&, TPoint, TWinControl*)> ParentToClientSlot(
    u"TControl.ParentToClient", &DefaultParentToClient);
constinit TReplaceableSlot<TPoint(const TControl&, TPoint, TWinControl*)> ClientToParentSlot(
    u"TControl.ClientToParent", &DefaultClientToParent);
constinit TReplaceableSlot<void(TControl&, TMessage&)> ControlWMMouseMoveSlot(u"TControl.WMMouseMove",
                                                                             &DefaultControlWMMouseMove);
constinit TReplaceableSlot<void(TControl&, TMessage&)> ControlWMLButtonUpSlot(u"TControl.WMLButtonUp",
                                                                             &DefaultControlWMLButtonUp);
// The shift state is passed by value as a TSet, beside the message and the button.
constinit TReplaceableSlot<void(TControl&, TMessage&, TMouseButton, TSet<TShiftStateFlag>)> DoMouseDownSlot(
    u"TControl.DoMouseDown", &DefaultDoMouseDown);
constinit TReplaceableSlot<void(TControl&, TMessage&, TMouseButton)> DoMouseUpSlot(u"TControl.DoMouseUp",
                                                                                  &DefaultDoMouseUp);
constinit TReplaceableSlot<void(TControl&, TMessage&)> ControlCMMouseWheelSlot(u"TControl.CMMouseWheel",
                                                                              &DefaultControlCMMouseWheel);
constinit TReplaceableSlot<void(TWinControl&, TMessage&)> WinControlWMWindowPosChangingSlot(
    u"TWinControl.WMWindowPosChanging", &DefaultWinControlWMWindowPosChanging);
constinit TReplaceableSlot<void(TWinControl&, TMessage&)> WinControlWMSetCursorSlot(u"TWinControl.WMSetCursor",
                                                                                   &DefaultWinControlWMSetCursor);
constinit TReplaceableSlot<void(TWinControl&, TMessage&)> WinControlWndProcSlot(u"TWinControl.WndProc",
                                                                               &DefaultWinControlWndProc);

constinit TReplaceableSlot<void(TImage&)> ImagePaintSlot(u"TImage.Paint", &DefaultImagePaint);

constinit TReplaceableSlot<void(TCustomForm&)> UpdateGlassFrameControlsSlot(u"TCustomForm.UpdateGlassFrameControls",
                                                                           &DefaultUpdateGlassFrameControls);
// FindDragTarget is a free function, so its name has no class part.
constinit TReplaceableSlot<TControl*(TPoint, bool)> FindDragTargetSlot(u"FindDragTarget", &DefaultFindDragTarget);

// Builds a new vector on each call. Each entry reads its own slot separately, so a Replace or
// Restore running on another thread at the same moment may show in some entries and not in others.
std::vector<TReplaceableSlotState> ReplaceableSlotStates() {
  // The lambda takes auto because every slot has its own template type. Name() returns the stored
  // pointer to a string literal, so the names stay valid for the program's life.
  const auto state = [](const auto& slot) { return TReplaceableSlotState{slot.Name(), slot.Replaced()}; };
  // Every slot defined above.
  return {state(ColorToRGBSlot),
          state(IdentToColorSlot),
          state(ColorToIdentSlot),
          state(GetColorValuesSlot),
          state(PictureDefinePropertiesSlot),
          state(PictureLoadFromFileSlot),
          state(InvalidateControlSlot),
          state(SetBoundsSlot),
          state(ResizeSlot),
          state(UpdateAnchorRulesSlot),
          state(RequestAlignSlot),
          state(ConstrainedResizeSlot),
          state(ScrollingAdjustClientRectSlot),
          state(GetBoundsRectSlot),
          state(SetBoundsRectSlot),
          state(GetClientOriginSlot),
          state(ClientToScreenSlot),
          state(ScreenToClientSlot),
          state(ParentToClientSlot),
          state(ClientToParentSlot),
          state(ControlWMMouseMoveSlot),
          state(ControlWMLButtonUpSlot),
          state(DoMouseDownSlot),
          state(DoMouseUpSlot),
          state(ControlCMMouseWheelSlot),
          state(WinControlWMWindowPosChangingSlot),
          state(WinControlWMSetCursorSlot),
          state(WinControlWndProcSlot),
          state(ImagePaintSlot),
          state(UpdateGlassFrameControlsSlot),
          state(FindDragTargetSlot)};
}
