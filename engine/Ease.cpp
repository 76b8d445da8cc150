/*
 * Turns a time into eased progress and finds an ease by code or name. EaseValue clamps the time,
 * then picks a formula; the bounce and elastic families are all built from one "out" curve each,
 * mirrored or split in two. The enum's order is shared by the codes and the name table, so the
 * three must change together.
 */
#include "engine/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness that meet at height 1. Each later one is shifted to its own
// lowest point, at 0.75, 0.9375 and 0.984375. For t = 0.5 the second applies: t becomes about
// -0.0455, and the result is 0.015625 + 0.75 = 0.765625.
float BounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float ElasticOut(float t) {
    // The end is pinned because the formula misses it slightly: at t = 1 it gives about 1.0005.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // A shift of a quarter period makes the sine -1 at t = 0, so the curve starts at 0.
    constexpr float period = 0.3f, shift = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - shift) * (2 * kPi) / period) + 1;
}

constexpr float kBack = 1.70158f;

}  // namespace

float EaseValue(Ease ease, float t) {
    // Without the clamp, a time past 1 would give the circular curves the root of a negative
    // number. The result is not clamped, since some curves overshoot on purpose.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::QuadIn: return t * t;
        case Ease::QuadOut: return t * (2 - t);
        case Ease::QuadInOut: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::CubicIn: return t * t * t;
        case Ease::CubicOut: { float u = t - 1; return u * u * u + 1; }
        // The base t - 1 is negative here, which pow accepts because the exponent is whole: t =
        // 0.75 gives 1 - 0.0625 = 0.9375.
        case Ease::CubicInOut: return t < 0.5f ? 4 * t * t * t : 1 + 4 * std::pow(t - 1, 3.0f);
        case Ease::QuartIn: return std::pow(t, 4.0f);
        case Ease::QuartOut: return 1 - std::pow(1 - t, 4.0f);
        case Ease::QuartInOut: return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - 8 * std::pow(1 - t, 4.0f);
        case Ease::QuintIn: return std::pow(t, 5.0f);
        case Ease::QuintOut: return 1 - std::pow(1 - t, 5.0f);
        case Ease::QuintInOut: return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - 16 * std::pow(1 - t, 5.0f);
        case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
        case Ease::SineOut: return std::sin(t * kPi / 2);
        case Ease::SineInOut: return -(std::cos(kPi * t) - 1) / 2;
        // The power never reaches 0 (at t = 0 it is still about 0.001), so the start is set by
        // hand.
        case Ease::ExpoIn: return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
        case Ease::ExpoOut: return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
        case Ease::ExpoInOut:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::CircIn: return 1 - std::sqrt(1 - t * t);
        case Ease::CircOut: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::CircInOut:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::Linear: return t;
        case Ease::Spring:
            // Overshoots and rings down onto the end value.
            return t >= 1 ? 1.0f : 1 - (1 - t) * std::cos(4.5f * kPi * t) * std::exp(-4 * t);
        case Ease::BounceIn: return 1 - BounceOut(1 - t);
        case Ease::BounceOut: return BounceOut(t);
        // Each half runs the curve at double speed and half height: t = 0.25 gives (1 - 0.765625)
        // / 2, about 0.117.
        case Ease::BounceInOut: return t < 0.5f ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
        case Ease::BackIn: return t * t * ((kBack + 1) * t - kBack);
        case Ease::BackOut: { float u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
        case Ease::BackInOut: {
            // Halving the height would also halve the overshoot; the larger factor brings it back
            // to about 10 percent.
            constexpr float s = kBack * 1.525f;
            if (t < 0.5f) { float u = 2 * t; return u * u * ((s + 1) * u - s) / 2; }
            float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::ElasticIn: return 1 - ElasticOut(1 - t);
        case Ease::ElasticOut: return ElasticOut(t);
        case Ease::ElasticInOut: return t < 0.5f ? (1 - ElasticOut(1 - 2 * t)) / 2 : (1 + ElasticOut(2 * t - 1)) / 2;
        case Ease::Punch:
            // A decaying shake that starts and ends at the start value.
            return t <= 0 || t >= 1 ? 0.0f : std::sin(6 * kPi * t) * std::exp(-4 * t) * (1 - t);
    }
    // Reached only by a value that is no enumerator, such as a cast integer; it then acts as
    // linear.
    return t;
}

std::optional<Ease> EaseFromCode(int code) {
    if (code < 0 || code >= kEaseCount) return std::nullopt;
    return static_cast<Ease>(code);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    // The index is the ease's code, so the order must match the enum: index 4 is CubicOut.
    static constexpr std::array<std::string_view, kEaseCount> kNames = {
        "easeinquad", "easeoutquad", "easeinoutquad", "easeincubic", "easeoutcubic", "easeinoutcubic",
        "easeinquart", "easeoutquart", "easeinoutquart", "easeinquint", "easeoutquint", "easeinoutquint",
        "easeinsine", "easeoutsine", "easeinoutsine", "easeinexpo", "easeoutexpo", "easeinoutexpo",
        "easeincirc", "easeoutcirc", "easeinoutcirc", "linear", "spring", "easeinbounce", "easeoutbounce",
        "easeinoutbounce", "easeinback", "easeoutback", "easeinoutback", "easeinelastic", "easeoutelastic",
        "easeinoutelastic", "punch"};
    std::string lower(name);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (int i = 0; i < kEaseCount; ++i)
        if (kNames[i] == lower) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine
