#pragma once
// TCustomForm and TForm: the top-level windows of a program. A form of a
// class of its own is read from the program's form resource named after its
// class (the object text in the source tree, converted and embedded by the
// build): construction creates its components by class name, binds its
// published fields (Field) and events (Method) by name, and then fires
// OnCreate. A plain TForm, or any form made with the TCreateNew tag, has no
// resource and is built in code.
//
//   class TfrmMain : public TForm {
//     RD_CLASS(TfrmMain, TForm)
//     explicit TfrmMain(TComponent* owner) : TForm(owner) {}
//     TLabel* lbl_openskin = nullptr;       // Field<&TfrmMain::lbl_openskin>(...)
//     void FormCreate(TObject* sender);     // Method<&TfrmMain::FormCreate>(...)
//   };
//
// A form declares its own message handlers by overriding Dispatch (and
// calling the inherited Dispatch or DefaultHandler afterwards for the default
// handling). A form is hidden until Show (or Visible); the application shows
// its main form in Run.

#include "vcl/win_api.h"

#include <cstdint>
#include <memory>

#include "vcl/modal_result.h"
#include "vcl/scrolling_win_control.h"

class TCustomForm;

RD_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
RD_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
RD_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
        poMainFormCenter, poOwnerFormCenter)
RD_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
RD_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)

// Sender, action (in/out): caHide by default; caNone keeps the form open.
using TCloseEvent = TEventOf<TObject*, TCloseAction&>;
// Sender, may close (in/out).
using TCloseQueryEvent = TEventOf<TObject*, bool&>;

// Selects the constructor that builds a form in code, without its resource.
struct TCreateNew {};

// The glass frame: how far desktop composition extends the window frame
// into the client area. Without composition (always so under Wine) the
// settings are kept and nothing is drawn differently.
class TGlassFrame : public TPersistent {
  RD_CLASS(TGlassFrame, TPersistent)
  TGlassFrame() = default;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  int32_t Left() const { return left_; }
  void SetLeft(int32_t value);
  int32_t Top() const { return top_; }
  void SetTop(int32_t value);
  int32_t Right() const { return right_; }
  void SetRight(int32_t value);
  int32_t Bottom() const { return bottom_; }
  void SetBottom(int32_t value);
  // The whole window is glass (the margins do not matter then).
  bool SheetOfGlass() const { return sheet_of_glass_; }
  void SetSheetOfGlass(bool value);
  // Enabled and the desktop composes windows: the frame is really extended.
  bool FrameExtended() const;
  // The part of `client` that is not glass (empty for a sheet of glass).
  TRect ClientGlassFreeArea(const TRect& client) const;

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* dest) const override;

 private:
  void Changed() { OnChange(this); }
  bool enabled_ = false;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t right_ = 0;
  int32_t bottom_ = 0;
  bool sheet_of_glass_ = false;
};

class TCustomForm : public TScrollingWinControl {
  RD_CLASS(TCustomForm, TScrollingWinControl)
  // A form read from its resource once construction completes.
  explicit TCustomForm(TComponent* owner);
  // A form built in code: no resource is read.
  TCustomForm(TComponent* owner, TCreateNew);
  ~TCustomForm() override;

  // Reads the form resource (all of the class chain's, base first), then
  // OnCreate. EResNotFound "Resource %s not found" when a form class of its
  // own has none; a reading error names the form class.
  void AfterConstruction() override;
  // OnDestroy, before anything is torn down.
  void BeforeDestruction() override;

  // ---- Window appearance
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons value);
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle value);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  bool AlphaBlend() const { return alpha_blend_; }
  virtual void SetAlphaBlend(bool value);
  uint8_t AlphaBlendValue() const { return alpha_blend_value_; }
  virtual void SetAlphaBlendValue(uint8_t value);
  // Whether the form snaps to the work area's edges while moved (kept for
  // forms and their descendants; the framework does not snap itself).
  bool ScreenSnap() const { return screen_snap_; }
  void SetScreenSnap(bool value) { screen_snap_ = value; }
  int32_t SnapBuffer() const { return snap_buffer_; }
  void SetSnapBuffer(int32_t value) { snap_buffer_ = value; }
  TGlassFrame* GlassFrame() const { return glass_frame_.get(); }
  void SetGlassFrame(TGlassFrame* value) { glass_frame_->Assign(value); }

  // ---- Size: the client area is what the form's text stores
  void SetClientWidth(int32_t value);
  void SetClientHeight(int32_t value);
  TRect GetClientRect() const override;

  // ---- Resolution
  // Scaled: a form read at another resolution than the screen's is scaled
  // by (screen / form) pixels per inch once read.
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  int32_t PixelsPerInch() const { return pixels_per_inch_; }
  void SetPixelsPerInch(int32_t value);
  // The height of the form font's text when designed, as stored (unused).
  int32_t TextHeight() const { return text_height_; }
  void SetTextHeight(int32_t value) { text_height_ = value; }

  // ---- Showing and closing
  // Visible, and above the program's other windows.
  void Show();
  // CloseQuery, then OnClose with caHide; the main form ends the application.
  void Close();
  // OnCloseQuery; false keeps the form open.
  virtual bool CloseQuery();
  // Frees the form once the messages in the queue are handled.
  void Release();
  // The form is the active window of the program.
  bool Active() const { return active_; }

  // ---- Modal use
  // Shows the form with the program's other windows disabled and handles
  // messages until its ModalResult is set (by a button with a ModalResult,
  // by SetModalResult, or mrCancel when the form is closed and CloseQuery
  // allows) or the application ends (mrCancel); then enables the other
  // windows again, hides the form and returns the result.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult value) { modal_result_ = value; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // OnResize; while the glass frame is enabled, UpdateGlassFrameControls.
  void Resize() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void ReadState(TReader& reader) override;
  void Loaded() override;
  void CMVisibleChanged(TMessage& message) override;
  // OnCreate (an error in it goes to the application's error display).
  virtual void DoCreate();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  // The framework's glass frame work after a change of its settings: the
  // frame extended (with composition) and UpdateGlassFrameControls.
  virtual void UpdateGlassFrame(TObject* sender);
  // Which of the form's controls paint on glass (csGlassPaint), through
  // UpdateGlassFrameControlsSlot: after a change of the frame, once a form
  // with an enabled frame is read, and after a change of size while the
  // frame is enabled (its margins then leave another part of the client
  // free).
  void UpdateGlassFrameControls();
  virtual void WMClose(TMessage& message);
  virtual void WMActivate(TMessage& message);

 private:
  void ReadResources();
  // Moves the form to where Position puts it (before it first shows).
  void ApplyPosition();
  void ApplyLayeredAttributes();
  // The difference between window and client size for the current styles.
  TPoint FrameSize() const;

  TBorderIcons border_icons_{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle border_style_ = bsSizeable;
  TPosition position_ = poDefaultPosOnly;
  TWindowState window_state_ = wsNormal;
  bool alpha_blend_ = false;
  uint8_t alpha_blend_value_ = 255;
  bool screen_snap_ = false;
  int32_t snap_buffer_ = 10;
  std::unique_ptr<TGlassFrame> glass_frame_;
  bool scaled_ = true;
  int32_t pixels_per_inch_ = 0;
  int32_t text_height_ = 0;
  bool create_new_ = false;
  bool active_ = false;
  bool modal_ = false;
  TModalResult modal_result_ = mrNone;
  bool positioned_ = false;
  // Client sizes read from the stream: applied once the border is known.
  int32_t read_client_width_ = -1;
  int32_t read_client_height_ = -1;
};

class TForm : public TCustomForm {
  RD_CLASS(TForm, TCustomForm)
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  TForm(TComponent* owner, TCreateNew tag) : TCustomForm(owner, tag) {}
};

// The form `control` is on (the topmost parent when it is a form), or null.
TCustomForm* GetParentForm(TControl* control);

// The framework's UpdateGlassFrameControls (UpdateGlassFrameControlsSlot's
// original): while the frame is extended, every control of the form that is
// not entirely inside the part left free of glass (all of them for a sheet
// of glass) gets csGlassPaint, the others lose it; without an extended
// frame none has it.
void DefaultUpdateGlassFrameControls(TCustomForm& form);

// Sets csGlassPaint on every control of the form, through its windowed
// controls, that is not entirely inside the part of the client the glass
// frame leaves free (every control for a sheet of glass), and clears it on
// the others; with `glass` false it clears it on all.
void MarkGlassPaintControls(TCustomForm& form, bool glass);

// Framework messages of forms.
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
