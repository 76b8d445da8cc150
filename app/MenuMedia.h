#pragma once
// VideoOrScene* router = AddMediaRouter(canvas);   // "MediaRouter" with its covers
// BuildMenuMedia(*router, mediaButton);            // after the router's covers; the AR scene has no button
//
// The media parts of a scene with a media router ("Menu", "AR"): the router's real video player with its render
// texture and the packed clips, the download progress panel with its stop control, the
// in-place video's close control, and the media button's press.
namespace engine {
class Object;
}
class VideoOrScene;

// The router's object over the rest of the canvas, with its black background, the in-place
// video's surface and, above it, the covers the play paths show.
VideoOrScene* AddMediaRouter(engine::Object* canvas);

void BuildMenuMedia(VideoOrScene& router, engine::Object* mediaButton);
