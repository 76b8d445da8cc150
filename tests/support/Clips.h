#pragma once
// auto clip = velunor_test::Clip("second", {"--size", "320x240", "--seconds", "1"});
// ASSERT_FALSE(clip.empty()) << "tools/make-clip failed";
//
// Short H.264 clips made by tools/make-clip (Debian's ffmpeg) when a test first asks for
// them, once per process, in a temporary folder removed at exit. The name tells the clips
// apart; the same name always gets the clip first made under it.
#include <filesystem>
#include <string>
#include <vector>

namespace velunor_test {

std::filesystem::path Clip(const std::string& name, const std::vector<std::string>& options);

}  // namespace velunor_test
