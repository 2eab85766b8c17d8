/*
 * Draws the preflight check's picture rows in a list that paints itself and scrolls by whole rows.
 * SetCheck borrows the check and its thumbnail cache, then SetProblemsOnly rebuilds shown_, the
 * displayed order as indexes into the check's rows. Three pieces of state work together: shown_,
 * selected_ (a position in shown_) and top_row_ (the first position in view). SetSelected keeps
 * the selection in view through SetTopRow, and SetTopRow clamps the top row and syncs the scroll
 * bar. Keys, clicks, the wheel and scroll-bar messages all go through these two setters, and Paint
 * asks for thumbnails only for rows in view.
 */
#include "tool/picture_check_list.h"

#include <algorithm>

#include "rtl/numbers.h"
#include "vcl/colors.h"

namespace {

constexpr int32_t kMargin = 6;
constexpr int32_t kVerdictWidth = 200;
constexpr TColor kProblemColor = 0x0000B0;  // dark red
constexpr TColor kFrameColor = 0xB4B4B4;

// A non-positive side means the size is unknown; for example 640 and 480 give "640 × 480".
String SizeText(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return u"?";
  return IntToStr(width) + u" \u00D7 " + IntToStr(height);
}

// Both sizes in a line: what the original has, what the edited folder has
// (`edited_size` where the check did not read the edited picture).
String SizesText(const TPictureRow& row, TSize edited_size) {
  const String original = row.has_original ? u"original " + SizeText(row.original_width, row.original_height)
                                           : String(u"no original");
  String edited;
  if (!row.has_edited) {
    edited = u"no edited picture";
  } else if (row.verdict == TPictureVerdict::NotPng) {
    edited = u"edited: cannot be read as a PNG";
  } else if (row.width > 0) {
    edited = u"edited " + SizeText(row.width, row.height);
  } else {
    edited = u"edited " + SizeText(edited_size.cx, edited_size.cy);
  }
  return original + u", " + edited;
}

}  // namespace

TPictureCheckList::TPictureCheckList(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csDoubleClicks, csOpaque});
  SetTabStop(true);
  SetColor(clWindow);
}

TPictureCheckList::~TPictureCheckList() = default;

void TPictureCheckList::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style |= WS_VSCROLL;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TPictureCheckList::SetCheck(const TPreflightResult* check, TPictureThumbnails* thumbnails) {
  check_ = check;
  thumbnails_ = thumbnails;
  // Reapplies the current filter so that shown_ and the selection match the new check.
  SetProblemsOnly(problems_only_);
}

void TPictureCheckList::SetProblemsOnly(bool value) {
  problems_only_ = value;
  // Takes the selected row's check index before shown_ is replaced, because selected_ is a
  // position in the old order; size_t(-1) matches no row.
  const size_t selected_row = selected_ >= 0 ? shown_[size_t(selected_)] : size_t(-1);
  shown_ = check_ ? PictureRowOrder(check_->rows, problems_only_) : std::vector<size_t>();
  // The selected row stays selected when it is still shown.
  const auto kept = std::find(shown_.begin(), shown_.end(), selected_row);
  // Example: row index 7 at position 3 that moves to position 1 after filtering gives selected_ =
  // 1; a row no longer shown falls back to the first row, or to -1 when the list is empty.
  selected_ = kept != shown_.end() ? int32_t(kept - shown_.begin()) : (shown_.empty() ? -1 : 0);
  // The top row is reset first so that SetSelected scrolls the kept selection back into view;
  // SetSelected skips Invalidate when the position is unchanged, hence the explicit one below.
  top_row_ = 0;
  SetSelected(selected_);
  UpdateScrollBar();
  Invalidate();
}

// A view shorter than one row still counts as one, so paging and the scroll page never become
// zero; a height of 270 gives 5.
int32_t TPictureCheckList::RowsInView() const { return std::max(1, ClientHeight() / kRowHeight); }

void TPictureCheckList::SetSelected(int32_t value) {
  if (shown_.empty()) {
    selected_ = -1;
    return;
  }
  // Out-of-range moves such as Page Down past the end land on the last row.
  value = std::clamp(value, 0, int32_t(shown_.size()) - 1);
  if (value != selected_) {
    selected_ = value;
    Invalidate();
  }
  // Scrolls as little as needed: with 5 rows in view, top 0 and selection 7, the top becomes 3 so
  // rows 3 to 7 show.
  if (selected_ < top_row_) {
    SetTopRow(selected_);
  } else if (selected_ >= top_row_ + RowsInView()) {
    SetTopRow(selected_ - RowsInView() + 1);
  }
}

void TPictureCheckList::SetTopRow(int32_t value) {
  // With 12 rows and 5 in view the top can be at most 7; with fewer rows than the view it stays 0.
  const int32_t last_top = std::max(0, int32_t(shown_.size()) - RowsInView());
  value = std::clamp(value, 0, last_top);
  if (value == top_row_) return;
  top_row_ = value;
  UpdateScrollBar();
  Invalidate();
}

void TPictureCheckList::UpdateScrollBar() {
  // Before the window exists there is no scroll bar to set; CreateWnd calls this again.
  if (!HandleAllocated()) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL keeps the bar visible but disabled when every row fits.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = shown_.empty() ? 0 : int(shown_.size()) - 1;
  // A page of RowsInView makes the highest scroll position nMax - nPage + 1 = size - RowsInView,
  // the same as SetTopRow's last top.
  info.nPage = UINT(RowsInView());
  info.nPos = top_row_;
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

void TPictureCheckList::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollBar();
}

void TPictureCheckList::Resize() {
  TCustomControl::Resize();
  // The number of rows in view changes with the height, so the top is clamped again and the bar
  // updated even when SetTopRow returns early.
  SetTopRow(top_row_);
  UpdateScrollBar();
}

void TPictureCheckList::Paint() {
  TCanvas& canvas = Canvas();
  canvas.SetFont(Font());
  const TRect client = GetClientRect();
  // Draws one more row than fits whole, so that the partly visible bottom row shows.
  const int32_t rows = RowsInView() + 1;  // the part of one more row at the bottom
  int32_t y = 0;
  for (int32_t position = top_row_; position < int32_t(shown_.size()) && position < top_row_ + rows; ++position) {
    PaintRow(position, {0, y, client.Right, y + kRowHeight});
    y += kRowHeight;
  }
  // The control is opaque, so the space below the last row is filled here.
  if (y < client.Bottom) {
    canvas.Brush().SetColor(clWindow);
    canvas.FillRect({0, y, client.Right, client.Bottom});
    if (shown_.empty()) {
      canvas.Font().SetColor(clGrayText);
      canvas.TextOut(kMargin, kMargin, problems_only_ ? u"No picture has a problem." : u"There are no pictures.");
    }
  }
}

void TPictureCheckList::PaintRow(int32_t position, const TRect& area) {
  TCanvas& canvas = Canvas();
  const size_t index = shown_[size_t(position)];
  const TPictureRow& row = check_->rows[index];
  const bool selected = position == selected_;
  const bool highlighted = selected && Focused();
  // A selected row of an unfocused list gets its own fixed fill instead of the highlight colour.
  canvas.Brush().SetColor(highlighted ? clHighlight : selected ? TColor(0xEEE6DC) : clWindow);
  canvas.FillRect(area);

  // Centres the thumbnail vertically: (52 - 44) / 2 = 4 pixels from the top.
  const int32_t thumb_y = area.Top + (kRowHeight - kThumbnailSide) / 2;
  // The first paint of a row is what makes its thumbnails get read and decoded.
  DrawThumbnail(thumbnails_ ? thumbnails_->Original(index) : nullptr, area.Left + kOriginalLeft, thumb_y);
  DrawThumbnail(thumbnails_ ? thumbnails_->Edited(index) : nullptr, area.Left + kEditedLeft, thumb_y);

  const int32_t text_left = area.Left + kTextLeft;
  // The verdict takes the right 200 pixels, but on a narrow list it leaves at least 40 pixels for
  // the name and sizes.
  const int32_t verdict_left = std::max(text_left + 40, area.Right - kVerdictWidth);
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetColor(highlighted ? clHighlightText : clWindowText);
  TRect name_area{text_left, area.Top + 10, verdict_left - kMargin, area.Top + 26};
  // DT_PATH_ELLIPSIS shortens the middle of the name and keeps its end; DT_NOPREFIX shows "&"
  // literally.
  canvas.TextRect(name_area, row.name, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  canvas.Font().SetColor(highlighted ? clHighlightText : clGrayText);
  TRect sizes_area{text_left, area.Top + 28, verdict_left - kMargin, area.Top + 44};
  // Edited() has already run just above for this row, so a size found by the thumbnail is ready on
  // the first paint.
  const TSize edited_size = thumbnails_ ? thumbnails_->EditedSize(index) : TSize{0, 0};
  canvas.TextRect(sizes_area, SizesText(row, edited_size), DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  const bool problem = IsPictureProblem(row.verdict);
  canvas.Font().SetColor(highlighted ? clHighlightText : problem ? kProblemColor : clGrayText);
  canvas.Font().SetStyle(problem ? TFontStyles{fsBold} : TFontStyles{});
  TRect verdict_area{verdict_left, area.Top + 10, area.Right - kMargin, area.Top + 26};
  canvas.TextRect(verdict_area, VerdictText(row.verdict), DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  // Font style and brush are reset so that the next row and the empty-list text start plain.
  canvas.Font().SetStyle({});
  canvas.Brush().SetStyle(bsSolid);
  if (selected && Focused()) canvas.DrawFocusRect(area);
}

void TPictureCheckList::DrawThumbnail(TBitmap* thumbnail, int32_t x, int32_t y) {
  TCanvas& canvas = Canvas();
  // The frame lies one pixel outside the square; the 6-pixel gap between thumbnails keeps the two
  // frames apart.
  const TRect frame{x - 1, y - 1, x + kThumbnailSide + 1, y + kThumbnailSide + 1};
  if (thumbnail) {
    canvas.Draw(x, y, thumbnail);
  } else {
    // Nothing to show: an empty square with a dash.
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect({x, y, x + kThumbnailSide, y + kThumbnailSide});
    canvas.Pen().SetColor(kFrameColor);
    // A dash across the middle third: with a side of 44 it runs from x + 14 to x + 30 at y + 22.
    canvas.MoveTo(x + kThumbnailSide / 3, y + kThumbnailSide / 2);
    canvas.LineTo(x + kThumbnailSide - kThumbnailSide / 3, y + kThumbnailSide / 2);
  }
  // FrameRect draws with the brush colour, not the pen.
  canvas.Brush().SetColor(kFrameColor);
  canvas.FrameRect(frame);
}

void TPictureCheckList::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  const int32_t page = RowsInView();
  switch (key) {
    case VK_UP: SetSelected(selected_ - 1); break;
    case VK_DOWN: SetSelected(selected_ + 1); break;
    case VK_PRIOR: SetSelected(selected_ - page); break;
    case VK_NEXT: SetSelected(selected_ + page); break;
    case VK_HOME: SetSelected(0); break;
    case VK_END: SetSelected(int32_t(shown_.size()) - 1); break;
    case VK_RETURN:
      // Enter opens the row; it does not reach the window's buttons.
      if (selected_ >= 0) OnOpenRow(this);
      break;
    // Other keys keep their value and are not marked handled.
    default: return;
  }
  // A zeroed key counts as handled and goes no further.
  key = 0;
}

void TPictureCheckList::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (CanFocus()) SetFocus();
  // Example: with top row 4, a click at y = 110 falls on position 4 + 2 = 6; clicks below the last
  // row select nothing.
  const int32_t position = top_row_ + y / kRowHeight;
  if (button == mbLeft && y >= 0 && position < int32_t(shown_.size())) SetSelected(position);
  TCustomControl::MouseDown(button, shift, x, y);
}

void TPictureCheckList::DblClick() {
  TCustomControl::DblClick();
  if (selected_ >= 0) OnOpenRow(this);
}

bool TPictureCheckList::DoMouseWheel(TShiftState shift, int32_t wheel_delta, TPoint mouse_pos) {
  if (TCustomControl::DoMouseWheel(shift, wheel_delta, mouse_pos)) return true;
  // One notch of 120 scrolls 3 rows, and rolling away from the user scrolls up; deltas under one
  // notch scroll nothing because of the integer division.
  SetTopRow(top_row_ - wheel_delta / WHEEL_DELTA * 3);
  return true;
}

void TPictureCheckList::WMVScroll(TMessage& message) {
  const int32_t page = RowsInView();
  switch (LOWORD(message.WParam)) {
    case SB_LINEUP: SetTopRow(top_row_ - 1); break;
    case SB_LINEDOWN: SetTopRow(top_row_ + 1); break;
    case SB_PAGEUP: SetTopRow(top_row_ - page); break;
    case SB_PAGEDOWN: SetTopRow(top_row_ + page); break;
    case SB_TOP: SetTopRow(0); break;
    // Passing the row count is enough, since SetTopRow clamps it to the last possible top.
    case SB_BOTTOM: SetTopRow(int32_t(shown_.size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // During a drag only the track position follows the thumb, so it is read instead of nPos.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &info);
      SetTopRow(info.nTrackPos);
      break;
    }
    default: break;
  }
  // A result of 0 marks the message as processed.
  message.Result = 0;
}

void TPictureCheckList::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_VSCROLL: WMVScroll(message); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(message);
      Invalidate();  // the selection's colour follows the focus
      break;
    default: TCustomControl::Dispatch(message); break;
  }
}
RD_DEFINE_CLASS(TPictureCheckList)
