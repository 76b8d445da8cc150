#pragma once
// float p = EaseValue(Ease::CubicOut, 0.5f);   // progress at half time, 0.875
//
// Robert Penner's easing curves and three of our own (linear, spring, punch), numbered in
// the order the table-of-parameters tween codes use. Each maps time 0..1 to progress, with
// 0 at the start and 1 at the end (punch returns to 0: it shakes and settles back).
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : int {
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    QuartIn, QuartOut, QuartInOut,
    QuintIn, QuintOut, QuintInOut,
    SineIn, SineOut, SineInOut,
    ExpoIn, ExpoOut, ExpoInOut,
    CircIn, CircOut, CircInOut,
    Linear, Spring,
    BounceIn, BounceOut, BounceInOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    Punch,
};
inline constexpr int kEaseCount = 33;

float EaseValue(Ease ease, float t);
// The ease of an integer code; nothing for a code outside 0..32.
std::optional<Ease> EaseFromCode(int code);
// The ease of a name such as "easeOutCubic" or "linear", compared without regard to case.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
