#pragma once
// SceneSave::Instance()->AR = true;   // the AR scene says it is showing
//
// Remembers across scene changes whether the app is in, or came from, the AR scene.
#include "shell/Singleton.h"

class SceneSave : public Singleton<SceneSave> {
public:
    static constexpr const char* kTypeName = "SceneSave";
    bool AR = false;
};
