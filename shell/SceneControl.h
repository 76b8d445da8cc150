#pragma once
// Placed in a 3D object scene: shows the object named by the stored "Obj Name" and keeps the
// display in landscape while the scene is shown.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class SceneControl : public engine::Component {
public:
    std::vector<engine::Handle<engine::Object>> objs;
    std::vector<std::string> objNames;
    std::map<std::string, engine::Handle<engine::Object>> dictionaryObj;

    void RefreshDictionary() {}

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;
};
