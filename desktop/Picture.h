#pragma once
// std::string error;
// desktop::WritePng("menu.png", rgba, width, height, error);    // RGBA rows top first
// auto half = desktop::Shrink(rgba, width, height, 0.5f, w2, h2);   // area-averaged
//
// Screenshots: frames written as PNG (libpng), optionally made smaller first.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height, std::string& error);
// The picture scaled by a factor in (0, 1], each pixel the average of the ones it covers.
std::vector<uint8_t> Shrink(const std::vector<uint8_t>& rgba, int width, int height, float scale, int& outWidth, int& outHeight);

}  // namespace desktop
