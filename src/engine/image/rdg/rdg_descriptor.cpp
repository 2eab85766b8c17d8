/*
 * Holds one image's descriptor as a name/value list and turns it into typed fields: the source
 * rectangle, alpha, smoothing, stretch margins, duration and an optional frame play script.
 * ApplyValues reads the list into the fields. WriteValues writes the fields back, dropping entries
 * equal to a base descriptor's. InheritFrom fills in what the descriptor does not pin itself. A
 * key ending in "!" pins its field so later reads and inheritance leave it alone. StepFrame,
 * ResolveFrameNumber and the timer methods walk PlayList by PlayIndex and keep Timer.Interval in
 * line with Duration.
 */
#include "engine/image/rdg/rdg_descriptor.h"

#include <algorithm>
#include <vector>

#include "engine/image/rdg/rdg_frame_pattern.h"
#include "rtl/numbers.h"
#include "rtl/textutils.h"

namespace {

constexpr int64_t kMaxRectSide = 65535;

int32_t RectSide(int32_t from, int32_t to) {
  // The difference is taken in 64 bits so extreme coordinates cannot overflow. A reversed side
  // (Left 10, Right 5 gives -5) or one over kMaxRectSide reads as 0.
  const int64_t side = int64_t(to) - from;
  return side < 0 || side > kMaxRectSide ? 0 : int32_t(side);
}

// The comma-separated numbers of a value; missing or unreadable ones read as 0.
std::vector<int32_t> ReadNumbers(StringView text, size_t count) {
  // Text with more numbers than count is cut off. Reading "1, x,3" with count 4 gives [1,0,3,0].
  std::vector<int32_t> numbers(count, 0);
  size_t start = 0;
  for (size_t i = 0; i < count && start <= text.size(); ++i) {
    const size_t comma = text.find(u',', start);
    const size_t end = comma == StringView::npos ? text.size() : comma;
    int32_t value = 0;
    // Each piece is trimmed before conversion, so spaces around commas are allowed.
    if (TryStrToInt(Trim(text.substr(start, end - start)), value)) numbers[i] = value;
    if (comma == StringView::npos) break;
    start = comma + 1;
  }
  return numbers;
}

String JoinNumbers(std::initializer_list<int32_t> numbers) {
  String text;
  for (int32_t n : numbers) {
    if (!text.empty()) text += u',';
    text += IntToStr(n);
  }
  return text;
}

// The value of the pinned key when present (setting `pinned`), else of the
// plain key; false when neither is present.
bool ReadKey(const TStrings& values, StringView key, bool& pinned, String& value) {
  // The "!" form wins over the plain key when both are present.
  const String pinned_key = String(key) + u"!";
  int32_t index = values.IndexOfName(pinned_key);
  if (index >= 0) {
    pinned = true;
    value = values.ValueFromIndex(index);
    return true;
  }
  index = values.IndexOfName(key);
  if (index < 0) return false;
  value = values.ValueFromIndex(index);
  return true;
}

bool HasKey(const TStrings& values, StringView key) { return values.IndexOfName(key) >= 0; }

TSuperStretchMode StretchModeFromNumber(int32_t number) {
  // A number outside the enum's range falls back to sdmDefault.
  return number >= sdmDefault && number <= sdmCorner ? TSuperStretchMode(number) : sdmDefault;
}

}  // namespace

int32_t TRdgRect::Width() const { return RectSide(Left, Right); }
int32_t TRdgRect::Height() const { return RectSide(Top, Bottom); }

TRdgDescriptor::TRdgDescriptor() = default;

void TRdgDescriptor::ClearAnimation() {
  PlayImgName.clear();
  PlayScript.clear();
  PlayList.clear();
  PlayIndex = -1;
  FirstFrame = 0;
  LastFrame = 0;
}

void TRdgDescriptor::ParseImgName() {
  ClearAnimation();
  // The animated form is "pattern<script>", ending in '>'. The last '<' is used, so the pattern
  // may itself hold '<'.
  if (ImgName.empty() || ImgName.back() != u'>') return;
  const size_t open = ImgName.rfind(u'<');
  if (open == String::npos) return;
  const String pattern = ImgName.substr(0, open);
  if (!FormatRdgFrameName(pattern, 0)) return;  // not a frame pattern: not animated
  // The length leaves out both brackets. For an 8-character name with '<' at index 3, the script
  // is characters 4 to 6.
  PlayScript = LowerCase(StringView(ImgName).substr(open + 1, ImgName.size() - open - 2));
  PlayList = ParseRdgPlayScript(PlayScript, Duration, DurationPinned);
  // A script that yields no lines leaves the image unanimated, even though the pattern was valid.
  if (PlayList.empty()) {
    ClearAnimation();
    return;
  }
  PlayImgName = pattern;
  PlayIndex = 0;
  FirstFrame = 0;
  LastFrame = int32_t(PlayList.size()) - 1;
}

void TRdgDescriptor::ApplyValues(const TStrings* list, bool keep_pictures, bool reset) {
  // A null list clears everything, including Values and the timer. This is unlike reset, which
  // keeps Values and only drops the derived fields.
  if (!list) {
    Values.Clear();
    ImgName.clear();
    Duration = -1;
    ClearAnimation();
    StopTimer();
    ImgOptPinned = ImgRectPinned = AlphaPinned = DurationPinned = false;
    SmoothFilter = psfDefault;
    return;
  }
  if (reset) {
    ImgName.clear();
    Duration = -1;
    ClearAnimation();
    ImgOptPinned = ImgRectPinned = AlphaPinned = DurationPinned = false;
    SmoothFilter = psfDefault;
    ChangeImgOptQuietly([](TDesignRect& margins) { margins.SetEmpty(true); });
    ImgAlpha = -1;
    ImgRect = {};
  }
  // The guard skips assigning Values to itself when a caller passes the descriptor's own list back
  // in.
  if (list != &Values) Values.Assign(list);

  String value;
  if (!DurationPinned) {
    bool pinned = false;
    int32_t duration = 0;
    // An unreadable duration leaves Duration and its pin as they were.
    if (ReadKey(Values, u"duration", pinned, value) && TryStrToInt(Trim(value), duration)) {
      Duration = duration;
      DurationPinned = pinned;
    }
  }
  if (!keep_pictures) {
    const int32_t index = Values.IndexOfName(u"imgname");
    // With no imgname key, the current ImgName is kept and parsed again.
    if (index >= 0) ImgName = Values.ValueFromIndex(index);
    ParseImgName();
    if (Timer.Exists) {
      StopTimer();
      // A running timer is stopped here. The interval is preloaded from a leading duration line so
      // the next BeforeDraw can restart it.
      if (!PlayList.empty() && PlayList.front().Kind == TRdgPlayLineKind::Duration) {
        Timer.Interval = PlayList.front().Value;
      }
    }
  }
  // ReadKey writes the pin flag straight into ImgRectPinned when "imgrect!" is found.
  if (!ImgRectPinned && ReadKey(Values, u"imgrect", ImgRectPinned, value)) {
    const auto n = ReadNumbers(value, 4);
    ImgRect = {n[0], n[1], n[2], n[3]};
  }
  if (!AlphaPinned) {
    bool pinned = false;
    int32_t alpha = 0;
    // Alpha outside -1..255 is ignored rather than clamped. The value -1 counts as unset, as
    // WriteValues shows.
    if (ReadKey(Values, u"imgalpha", pinned, value) && TryStrToInt(Trim(value), alpha) && alpha >= -1 &&
        alpha <= 255) {
      ImgAlpha = alpha;
      AlphaPinned = pinned;
    }
  }
  if (SmoothFilter == psfDefault) {
    int32_t smooth = 0;
    const int32_t index = Values.IndexOfName(u"imgsmooth");
    if (index >= 0 && TryStrToInt(Trim(Values.ValueFromIndex(index)), smooth) && smooth >= psfDefault &&
        smooth <= psfSmooth) {
      SmoothFilter = TPngSmoothFilter(smooth);
    }
  }
  if (!ImgOptPinned && ReadKey(Values, u"imgopt", ImgOptPinned, value)) {
    const auto n = ReadNumbers(value, 5);
    ChangeImgOptQuietly([&](TDesignRect& margins) {
      // The fourth number goes before the third in this call. The fifth number selects the stretch
      // mode.
      margins.SetMargins(n[0], n[1], n[3], n[2]);
      margins.SetStretchMode(StretchModeFromNumber(n[4]));
    });
  }
  if (!keep_pictures) {
    // A "!" key pins its field even when its value could not be read above. This is done only on a
    // full read, not when keep_pictures is set.
    ImgRectPinned |= HasKey(Values, u"imgrect!");
    AlphaPinned |= HasKey(Values, u"imgalpha!");
    ImgOptPinned |= HasKey(Values, u"imgopt!");
    DurationPinned |= HasKey(Values, u"duration!");
  }
}

void TRdgDescriptor::WriteValues(TStrings& list, const TRdgDescriptor* base) const {
  list.Assign(&Values);
  if (base) {
    // The loop runs backwards so that Delete does not shift entries that are still to be checked.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
      const String name = list.Names(i);
      const int32_t base_index = base->Values.IndexOfName(name);
      // An entry is dropped only when base has the same name and a value equal to it ignoring
      // case.
      if (!name.empty() && base_index >= 0 &&
          SameText(list.ValueFromIndex(i), base->Values.ValueFromIndex(base_index))) {
        list.Delete(i);
      }
    }
  }
  list.SetValue(u"imgname", ImgName);
  // Unpinned fields are written as empty values, not as their current numbers.
  list.SetValue(u"imgrect!", ImgRectPinned ? JoinNumbers({ImgRect.Left, ImgRect.Top, ImgRect.Right, ImgRect.Bottom})
                                           : String());
  list.SetValue(u"imgalpha!", ImgAlpha != -1 && AlphaPinned ? IntToStr(ImgAlpha) : String());
  list.SetValue(u"imgsmooth", SmoothFilter != psfDefault ? IntToStr(int32_t(SmoothFilter)) : String());
  // A negative margin draws as 0; written as itself, -1000 or -2000 would
  // read back as a code for the opposite margin.
  const auto margin = [](int32_t value) { return std::max(value, 0); };
  list.SetValue(u"imgopt!", ImgOptPinned ? JoinNumbers({margin(ImgOpt.Left()), margin(ImgOpt.Top()),
                                                        margin(ImgOpt.Right()), margin(ImgOpt.Bottom()),
                                                        int32_t(ImgOpt.StretchMode())})
                                         : String());
  list.SetValue(u"duration!", DurationPinned ? IntToStr(Duration) : String());
}

void TRdgDescriptor::InheritFrom(const TRdgDescriptor& base) {
  for (int32_t i = 0; i < base.Values.Count(); ++i) {
    String name = base.Values.Names(i);
    // The "!" is stripped so inherited values stay unpinned here and can still be overridden. Each
    // copied name overwrites this descriptor's entry of the same name, and imgname is never
    // inherited.
    if (!name.empty() && name.back() == u'!') name.pop_back();
    if (name.empty() || SameText(name, u"imgname")) continue;
    Values.SetValue(name, base.Values.ValueFromIndex(i));
  }
  if (SmoothFilter == psfDefault) SmoothFilter = base.SmoothFilter;
  if (!ImgOptPinned) {
    ChangeImgOptQuietly([&](TDesignRect& margins) { margins.Assign(&base.ImgOpt); });
  }
  if (!AlphaPinned) ImgAlpha = base.ImgAlpha;
  if (!ImgRectPinned) ImgRect = base.ImgRect;
  if (!DurationPinned) Duration = base.Duration;
  // The animation always comes from base, whatever this descriptor's own ImgName says.
  FirstFrame = base.FirstFrame;
  LastFrame = base.LastFrame;
  PlayImgName = base.PlayImgName;
  PlayScript = base.PlayScript;
  PlayList = base.PlayList;
  if (PlayList.empty()) {
    PlayIndex = -1;
  } else {
    // The current position is kept where possible. It is raised to FirstFrame and then forced into
    // the list's range, so -1 becomes 0.
    PlayIndex = std::clamp(std::max(PlayIndex, FirstFrame), 0, int32_t(PlayList.size()) - 1);
  }
  if (!PlayImgName.empty()) {
    Values.SetValue(u"PlayImgName", PlayImgName);
    Values.SetValue(u"PlayScript", PlayScript);
  }
  if (Duration > 0 && Timer.Exists && !PlayList.empty() && PlayList.front().Kind == TRdgPlayLineKind::Duration) {
    Timer.Interval = PlayList.front().Value;
    Duration = PlayList.front().DurationMs;
  }
}

void TRdgDescriptor::CopyFrom(const TRdgDescriptor& source) {
  // Copying onto itself would stop its own timer for nothing, so it returns early.
  if (&source == this) return;
  Values.Assign(&source.Values);
  ImgName = source.ImgName;
  ImgRect = source.ImgRect;
  ImgAlpha = source.ImgAlpha;
  SmoothFilter = source.SmoothFilter;
  ChangeImgOptQuietly([&](TDesignRect& margins) { margins.Assign(&source.ImgOpt); });
  ImgOptPinned = source.ImgOptPinned;
  ImgRectPinned = source.ImgRectPinned;
  AlphaPinned = source.AlphaPinned;
  DurationPinned = source.DurationPinned;
  Duration = source.Duration;
  PlayImgName = source.PlayImgName;
  PlayScript = source.PlayScript;
  PlayList = source.PlayList;
  PlayIndex = source.PlayIndex;
  FirstFrame = source.FirstFrame;
  LastFrame = source.LastFrame;
  // The timer is stopped and only its interval is copied. BeforeDraw is what enables it again.
  StopTimer();
  Timer.Interval = source.Timer.Interval;
}

bool TRdgDescriptor::TimerIntervalFromList(int32_t& interval) {
  if (PlayList.empty()) return false;
  const TRdgPlayLine& first = PlayList.front();
  // An unpinned duration follows the script's leading duration line. Otherwise Duration is split
  // evenly, so 1000 ms over 4 lines gives 250 ms a line.
  if (!DurationPinned && first.Kind == TRdgPlayLineKind::Duration) {
    Duration = first.DurationMs;
    interval = first.Value;
  } else {
    interval = Duration / int32_t(PlayList.size());
  }
  return true;
}

void TRdgDescriptor::SetDuration(int32_t value) {
  if (value == Duration) return;
  // Passing -1 removes the pin and falls back to the script's leading duration line when there is
  // one.
  if (value == -1) {
    DurationPinned = false;
    Duration = -1;
    if (!PlayList.empty() && PlayList.front().Kind == TRdgPlayLineKind::Duration) {
      Duration = PlayList.front().DurationMs;
      Timer.Interval = PlayList.front().Value;
    }
    return;
  }
  Duration = value;
  DurationPinned = true;
  if (!Timer.Exists) return;
  // Zero or a negative value stops the timer. With no timer yet, the interval is worked out later
  // in BeforeDraw.
  if (value > 0 && !PlayList.empty()) {
    Timer.Interval = value / int32_t(PlayList.size());
  } else {
    StopTimer();
  }
}

void TRdgDescriptor::BeforeDraw() {
  // A descriptor with no positive duration never keeps a timer running.
  if (Duration <= 0 || !Animated()) {
    StopTimer();
    return;
  }
  EnsureTimer();
  TimerIntervalFromList(Timer.Interval);
  Timer.Enabled = true;
}

void TRdgDescriptor::StepFrame() {
  if (PlayList.empty()) return;
  const int32_t last = int32_t(PlayList.size()) - 1;
  // Every line is visited at most once a step; a list that ends in duration
  // lines must not spin.
  for (size_t visited = 0; visited <= PlayList.size(); ++visited) {
    // Stepping from -1 lands on 0. At the last line the index stays there instead of wrapping.
    PlayIndex = std::min(std::max(PlayIndex + 1, 0), last);
    const TRdgPlayLine& line = PlayList[size_t(PlayIndex)];
    switch (line.Kind) {
      case TRdgPlayLineKind::Frame:
        return;
      case TRdgPlayLineKind::Jump:
        // A jump target outside the list is clamped. The step ends on the target line without
        // checking its kind, so it may not be a frame.
        PlayIndex = std::clamp(line.Value, 0, last);
        return;
      // A duration line only retimes playback. The loop then moves on to look for a frame.
      case TRdgPlayLineKind::Duration:
        EnsureTimer();
        if (DurationPinned) {
          Timer.Interval = Duration / int32_t(PlayList.size());
        } else {
          Duration = line.DurationMs;
          Timer.Interval = line.Value;
        }
        break;
    }
  }
}

int32_t TRdgDescriptor::ResolveFrameNumber() {
  if (!Animated()) return -1;
  // Stepping back one first makes StepFrame land on the current line again. From index 2 it goes
  // to 1 and then back to 2, passing forward over any duration lines.
  --PlayIndex;
  StepFrame();
  // The timer is created here when drawing resolves a frame before BeforeDraw has started one.
  if (!Timer.Exists && Duration > 0) {
    EnsureTimer();
    TimerIntervalFromList(Timer.Interval);
  }
  const TRdgPlayLine& line = PlayList[size_t(PlayIndex)];
  // A jump or duration line left at PlayIndex yields -1.
  return line.Kind == TRdgPlayLineKind::Frame ? line.Value : -1;
}
