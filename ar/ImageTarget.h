#pragma once
// auto* target = scene.CreateRoot("Bilbao")->Add<ImageTarget>(); target->targetName = "Bilbao";
// if (target->IsTracked()) ...   // while the printed picture is in view
//
// Marks the object that stands for one printed picture. The image tracking kit keeps the
// object on the picture's pose while it is tracked, activates it when the picture is found
// and deactivates it when the picture is lost; the AR content on it acts at those moments.
#include <string>

#include "ar/TargetPose.h"
#include "engine/Component.h"

namespace engine {
class Object;
}

class ImageTarget : public engine::Component {
public:
    std::string targetName;  // the picture's name in the target database

    bool IsTracked() const { return tracked_; }
    // The last pose the picture was seen at, in the AR camera's space.
    const TargetPose& Pose() const { return pose_; }

private:
    friend class ImageTracking;
    // Puts the object where the pose says, seen from `camera` (none: the world's origin).
    void Place(const engine::Object* camera);

    bool tracked_ = false;
    TargetPose pose_;
};
