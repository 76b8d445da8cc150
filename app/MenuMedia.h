#pragma once
// BuildMenuMedia(*router, mediaButton);   // after the router's covers; the AR scene has no button
//
// The media parts of a scene with a media router ("Menu", "AR"): the router's real video player with its render
// texture and the packed clips, the download progress panel with its stop control, the
// in-place video's close control, and the media button's press.
namespace engine {
class Object;
}
class VideoOrScene;

void BuildMenuMedia(VideoOrScene& router, engine::Object* mediaButton);
