#pragma once
// ParamTween::Value(obj, Params("name", "Fade", "from", 0.0, "to", 1.0, "time", 0.5,
//                               "easetype", 16, "onupdate", "UpdateAlpha", "onComplete", "Done"));
// for (auto& t : ParamTween::List(obj)) if (t->Name() == "Fade") t->Destroy();
//
// The table-of-parameters tween library. Keys match without regard to case:
//   name, time (s, default 1), delay (s), easetype (code 0..32 or a name; default exponential
//   out), looptype (0/"none", 1/"loop", 2/"pingPong"), onupdate (value tweens), oncomplete,
//   onupdatetarget / oncompletetarget (an Object*: where the methods are; default the tween's
//   object), from and to (value tweens), scale (scale tweens), position and islocal (moves).
// Methods are the components' named methods (Component::RegisterMethod), called on every
// component of the target object that has one. A tween is attached to its object: it can be
// listed and destroyed, and ends silently with the object; it waits while the object is
// inactive. Start values of scale and move tweens are read when the delay is over. A tween
// with a loop mode never completes: it runs until it or its object is destroyed. Tweens
// advance once per frame, in the tween step after the modern tweens; one made during that
// step first moves in the next frame. A method that throws is logged and the step goes on; one
// that destroys objects (its own included) is safe: the tween reads them again afterwards.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Component.h"
#include "engine/Ease.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Object;
class Runtime;

using ParamValue = std::variant<double, bool, std::string, Vec3, Handle<Object>>;

class ParamTable {
public:
    void Set(std::string key, ParamValue value);
    // The value of a key, compared without regard to case; null when absent.
    const ParamValue* Find(std::string_view key) const;
    const std::vector<std::pair<std::string, ParamValue>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, ParamValue>> entries_;
};

namespace param_detail {
inline ParamValue ToValue(double v) { return v; }
inline ParamValue ToValue(float v) { return static_cast<double>(v); }
inline ParamValue ToValue(int v) { return static_cast<double>(v); }
inline ParamValue ToValue(bool v) { return v; }
inline ParamValue ToValue(const char* v) { return std::string(v); }
inline ParamValue ToValue(std::string v) { return v; }
inline ParamValue ToValue(Vec3 v) { return v; }
inline ParamValue ToValue(Object* v) { return Handle<Object>(v); }
inline void Fill(ParamTable&) {}
template <class V, class... Rest>
void Fill(ParamTable& table, std::string key, V&& value, Rest&&... rest) {
    table.Set(std::move(key), ToValue(std::forward<V>(value)));
    Fill(table, std::forward<Rest>(rest)...);
}
}  // namespace param_detail

// A table from alternating keys and values.
template <class... Args>
ParamTable Params(Args&&... args) {
    static_assert(sizeof...(Args) % 2 == 0, "keys and values alternate");
    ParamTable table;
    param_detail::Fill(table, std::forward<Args>(args)...);
    return table;
}

enum class ParamLoop { None, Loop, PingPong };

class ParamTween : public std::enable_shared_from_this<ParamTween> {
public:
    enum class Kind { Value, Scale, Move };

    // Each returns the new tween, or null (with a logged error) when the table lacks what the
    // kind needs or holds a value of the wrong type.
    static std::shared_ptr<ParamTween> Value(Object& object, const ParamTable& params);
    static std::shared_ptr<ParamTween> Scale(Object& object, const ParamTable& params);
    static std::shared_ptr<ParamTween> Move(Object& object, const ParamTable& params);
    // The tweens attached to the object, in the order made.
    static std::vector<std::shared_ptr<ParamTween>> List(const Object& object);
    static size_t Count();

    const std::string& Name() const { return name_; }
    Kind GetKind() const { return kind_; }
    // True from the end of the delay until it completes (or for good, when it loops).
    bool IsRunning() const { return running_; }
    bool IsDestroyed() const { return destroyed_; }
    // Ends the tween at once, without completing it.
    void Destroy();

    // Advances every tween of the current runtime by the frame time.
    static void AdvanceAll(Runtime& runtime, double deltaTime);

private:
    static std::shared_ptr<ParamTween> Make(Kind kind, Object& object, const ParamTable& params);
    bool Read(const ParamTable& params);
    void Begin(Object& object);
    void Apply(Object& object, float k);
    // Returns false when the tween is over.
    bool Step(double dt);
    // Calls a named method of the target's components; `hook` names it in the log. The step
    // holds the tween, so its fields outlive the call.
    void Call(const char* hook, const std::string& method, const Handle<Object>& target, const MethodArg& arg);

    Kind kind_ = Kind::Value;
    Handle<Object> object_;
    std::string name_;
    double time_ = 1, delay_ = 0, elapsed_ = 0;
    Ease ease_ = Ease::ExpoOut;
    ParamLoop loop_ = ParamLoop::None;
    bool reverse_ = false, local_ = false;
    double fromValue_ = 0, toValue_ = 0;
    Vec3 from_{}, to_{};
    std::string onUpdate_, onComplete_;
    Handle<Object> updateTarget_, completeTarget_;
    bool running_ = false, destroyed_ = false, warnedMissing_ = false;
};

}  // namespace engine
