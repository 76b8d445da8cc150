#pragma once
// class SceneSave : public Singleton<SceneSave> { public: static constexpr const char* kTypeName = "SceneSave"; };
// SceneSave::Instance()->AR = true;    // found, made from a shipped template, or made empty
//
// A component of which one lives across scene loads. Every copy that a loaded scene brings
// along is destroyed, whole object and all, when it starts and after each scene load.
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance();

protected:
    void OnStarted() override {
        HuntDuplicates();
        GetRuntime().GetScenes().AddLoadedListener(Id(), [](engine::Scene&) { HuntDuplicates(); });
    }

private:
    static void HuntDuplicates();
    static inline engine::Handle<T> _instance;
};

template <class T>
T* Singleton<T>::Instance() {
    if (T* alive = _instance.Get()) return alive;
    auto& rt = engine::Runtime::Current();
    _instance = rt.GetScenes().template FindFirstActive<T>();
    if (rt.GetScenes().template FindAll<T>().size() > 1) {
        engine::Log::Error(
            std::string("[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                        "Reopening the scene might fix it. Requested type: ") + T::kTypeName);
        return _instance.Get();
    }
    if (!_instance) {
        engine::Object* made = nullptr;
        if (const auto* shipped = rt.GetResources().FindTemplate(T::kTypeName)) {
            made = rt.Instantiate(*shipped, nullptr, T::kTypeName);
            if (made != nullptr) _instance = made->FindInChildren<T>(true);
        } else {
            engine::Scene* scene = rt.GetScenes().Active();
            made = (scene != nullptr ? *scene : rt.GetScenes().Kept()).CreateRoot(T::kTypeName);
            _instance = made->Add<T>();
        }
        if (made != nullptr) made->SetName(T::kTypeName);
        T* instance = _instance.Get();
        if (instance == nullptr) {
            engine::Log::Error("Singleton instance is null");
        } else if (made == nullptr) {
            engine::Log::Error("Singleton game objects is null!");
        } else {
            rt.GetScenes().KeepAcrossLoads(instance->GetObject());
        }
    }
    return _instance.Get();
}

template <class T>
void Singleton<T>::HuntDuplicates() {
    auto& rt = engine::Runtime::Current();
    T* keep = Instance();
    for (T* found : rt.GetScenes().template FindAll<T>())
        if (found != keep) rt.Destroy(&found->GetObject());
}
