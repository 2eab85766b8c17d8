#pragma once
// TPictureCheckList: the picture check's rows, drawn by the list itself in a
// window that scrolls by whole rows. Each row shows the installed
// original's thumbnail beside the edited one, the name, both sizes and the
// verdict; rows with problems come first, and a switch keeps only those.
// Only the rows in view are painted, so only their thumbnails are decoded.
// The keyboard moves the selection (arrows, Page Up/Down, Home/End); Enter
// or a double-click opens the selected row (OnOpenRow).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tool/picture_thumbnails.h"
#include "tool/skin_preflight.h"
#include "vcl/custom_controls.h"

class TPictureCheckList : public TCustomControl {
  RD_CLASS(TPictureCheckList, TCustomControl)
  explicit TPictureCheckList(TComponent* owner);
  ~TPictureCheckList() override;

  static constexpr int32_t kRowHeight = 52;
  static constexpr int32_t kThumbnailSide = 44;
  // Where a row's parts start, from the list's left edge.
  static constexpr int32_t kOriginalLeft = 6;
  static constexpr int32_t kEditedLeft = kOriginalLeft + kThumbnailSide + 6;
  static constexpr int32_t kTextLeft = kEditedLeft + kThumbnailSide + 12;

  // The rows of `check` and their thumbnails, both outliving the list.
  void SetCheck(const TPreflightResult* check, TPictureThumbnails* thumbnails);
  bool ProblemsOnly() const { return problems_only_; }
  void SetProblemsOnly(bool value);

  // The rows shown, as indexes into the check's rows, top to bottom.
  const std::vector<size_t>& Shown() const { return shown_; }
  // The position of the selected row in Shown(), or -1 when none.
  int32_t Selected() const { return selected_; }
  void SetSelected(int32_t value);
  // The position of the row at the top of the view.
  int32_t TopRow() const { return top_row_; }
  // Rows that fit the view whole (at least one).
  int32_t RowsInView() const;

  TNotifyEvent OnOpenRow;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState shift, int32_t wheel_delta, TPoint mouse_pos) override;
  void Resize() override;
  void Dispatch(TMessage& message) override;

 private:
  void PaintRow(int32_t position, const TRect& area);
  void DrawThumbnail(TBitmap* thumbnail, int32_t x, int32_t y);
  void SetTopRow(int32_t value);
  void UpdateScrollBar();
  void WMVScroll(TMessage& message);

  const TPreflightResult* check_ = nullptr;
  TPictureThumbnails* thumbnails_ = nullptr;
  std::vector<size_t> shown_;
  bool problems_only_ = false;
  int32_t selected_ = -1;
  int32_t top_row_ = 0;
};
