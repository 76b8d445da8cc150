#pragma once
// if (!played) MoveAsideDamagedVideo(player->Url());   // the next play downloads it again
//
// The downloaded videos live in the web service's videos folder (net::WebAPI::VideosFolder).
// A file there counts as downloaded whatever it holds, so one that cannot be played must be
// moved out of the way, or the app would try it forever.
#include <string>

// Renames a file of the videos folder to "<name>.damaged", with a warning. Paths elsewhere
// (packed clips, the user's own files) are left alone. True when the file was moved.
bool MoveAsideDamagedVideo(const std::string& path);
