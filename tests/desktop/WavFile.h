/*
 * Builds a small WAV sound in memory for tests to decode or write to disk: a 44-byte header, then
 * the samples, all put byte by byte in little-endian order, whatever the machine's own order is.
 */
#pragma once
// std::ofstream(file, std::ios::binary) << velunor_test::Wav(std::vector<int16_t>(4800, 16384), 48000);
#include <cstdint>
#include <string>
#include <vector>

namespace velunor_test {

// A 16-bit mono WAV file holding these samples.
inline std::string Wav(const std::vector<int16_t>& samples, int rate) {
    auto u32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [](std::string& s, uint16_t v) { s.push_back(static_cast<char>(v)); s.push_back(static_cast<char>(v >> 8)); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string w = "RIFF";
    // The size leaves out its own four bytes and "RIFF": 44 - 8 = 36.
    u32(w, 36 + bytes);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);   // PCM
    u16(w, 1);   // mono
    u32(w, static_cast<uint32_t>(rate));
    // Bytes per second, at two bytes a sample.
    u32(w, static_cast<uint32_t>(rate * 2));
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, bytes);
    for (int16_t s : samples) u16(w, static_cast<uint16_t>(s));
    return w;
}

}  // namespace velunor_test
