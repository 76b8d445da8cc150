/*
 * Runs tweens described by a table of named parameters: a number passed to a component method, or
 * an object's scale or position. Make reads the table and, if it is valid, adds the tween to the
 * current runtime's registry. The runtime's tween hook calls AdvanceAll, which steps the tweens
 * present at its start and then drops the ended ones. Step waits out the delay, has Begin record
 * the start and Apply write the eased value. Methods called on the way may create or destroy
 * tweens, so Destroy only sets flags and the list shrinks after the steps.
 */
#include "engine/ui/ParamTween.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/Barrier.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

// Compares without regard to letter case. The characters go through unsigned char because tolower
// is undefined for negative values other than EOF.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The tweens of one runtime. The runtime's tween hook owns them, so they end with it.
struct Registry {
    std::vector<std::shared_ptr<ParamTween>> tweens;
};

// Weak pointers, so an entry does not keep tweens alive past their runtime and reads as expired
// afterwards.
std::map<const Runtime*, std::weak_ptr<Registry>>& Registries() {
    static std::map<const Runtime*, std::weak_ptr<Registry>> all;
    return all;
}

Registry& RegistryOf(Runtime& runtime) {
    auto& all = Registries();
    // An expired entry counts as none, so a runtime that reuses the address of an ended one gets a
    // registry of its own.
    if (auto existing = all[&runtime].lock()) return *existing;
    auto registry = std::make_shared<Registry>();
    all[&runtime] = registry;
    Runtime* rt = &runtime;
    runtime.AddTweenHook([registry, rt](double dt) {
        (void)registry;  // keeps the tweens alive as long as the runtime's hooks
        ParamTween::AdvanceAll(*rt, dt);
    });
    return *registry;
}

// Unlike RegistryOf this creates nothing: it returns null when no runtime is current or the
// current one has had no tween.
Registry* CurrentRegistry() {
    if (!Runtime::HasCurrent()) return nullptr;
    auto it = Registries().find(&Runtime::Current());
    if (it == Registries().end()) return nullptr;
    return it->second.lock().get();
}

// The case numbers are positions in ParamValue's list of types, so reordering that list means
// reordering these.
const char* TypeName(const ParamValue& v) {
    switch (v.index()) {
        case 0: return "a number";
        case 1: return "a flag";
        case 2: return "a text";
        case 3: return "a vector";
        default: return "an object";
    }
}

}  // namespace

// Keys are unique apart from letter case: setting "Time" after "time" replaces the value and keeps
// the first spelling.
void ParamTable::Set(std::string key, ParamValue value) {
    for (auto& [k, v] : entries_)
        if (SameKey(k, key)) { v = std::move(value); return; }
    entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into the table, so use it at once and do not keep it across a later Set.
const ParamValue* ParamTable::Find(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (SameKey(k, key)) return &v;
    return nullptr;
}

// Fills the tween from the table. A bad value is logged and reading goes on, so that one attempt
// can report several errors; the false at the end makes Make refuse the tween. An unknown key is
// only a warning, and an absent optional one leaves the field as it was.
bool ParamTween::Read(const ParamTable& params) {
    // A new parameter must be listed here too, or it is warned about as unknown even though it is
    // read.
    static constexpr std::string_view kKnown[] = {"name",     "time",   "delay",          "easetype",
                                                  "looptype", "onupdate", "oncomplete",   "onupdatetarget",
                                                  "oncompletetarget", "from", "to", "scale", "position", "islocal"};
    bool ok = true;
    auto fail = [&](std::string_view key, const std::string& why) {
        Log::Error("A tween's \"" + std::string(key) + "\" " + why);
        ok = false;
    };
    for (const auto& entry : params.Entries()) {
        // A named variable, not a structured binding: clang 14 cannot capture those.
        const std::string& key = entry.first;
        const bool known = std::any_of(std::begin(kKnown), std::end(kKnown), [&](auto k) { return SameKey(k, key); });
        if (!known) Log::Warning("A tween ignores the unknown parameter \"" + key + "\"");
    }
    auto number = [&](std::string_view key, double& out) {
        if (const ParamValue* v = params.Find(key)) {
            if (const double* d = std::get_if<double>(v)) out = *d;
            else fail(key, std::string("must be a number, not ") + TypeName(*v));
        }
    };
    auto text = [&](std::string_view key, std::string& out) {
        if (const ParamValue* v = params.Find(key)) {
            if (const std::string* s = std::get_if<std::string>(v)) out = *s;
            else fail(key, std::string("must be a text, not ") + TypeName(*v));
        }
    };
    auto target = [&](std::string_view key, Handle<Object>& out) {
        if (const ParamValue* v = params.Find(key)) {
            if (const auto* h = std::get_if<Handle<Object>>(v)) out = *h;
            else fail(key, std::string("must be an object, not ") + TypeName(*v));
        }
    };
    text("name", name_);
    number("time", time_);
    number("delay", delay_);
    // A negative time becomes 0, which ends the first pass in the first step after the delay.
    time_ = std::max(0.0, time_);
    text("onupdate", onUpdate_);
    text("oncomplete", onComplete_);
    target("onupdatetarget", updateTarget_);
    target("oncompletetarget", completeTarget_);
    if (const ParamValue* v = params.Find("easetype")) {
        std::optional<Ease> e;
        if (const double* d = std::get_if<double>(v)) e = EaseFromCode(static_cast<int>(*d));
        else if (const std::string* s = std::get_if<std::string>(v)) e = EaseFromName(*s);
        if (e) ease_ = *e;
        else fail("easetype", "is not one of the 33 curves");
    }
    if (const ParamValue* v = params.Find("looptype")) {
        // The range is checked before the cast, which cuts off the fraction: 1.5 means loop.
        if (const double* d = std::get_if<double>(v); d != nullptr && *d >= 0 && *d <= 2) loop_ = static_cast<ParamLoop>(static_cast<int>(*d));
        else if (const std::string* s = std::get_if<std::string>(v); s != nullptr && SameKey(*s, "none")) loop_ = ParamLoop::None;
        else if (s != nullptr && SameKey(*s, "loop")) loop_ = ParamLoop::Loop;
        else if (s != nullptr && SameKey(*s, "pingpong")) loop_ = ParamLoop::PingPong;
        else fail("looptype", "must be 0 none, 1 loop or 2 ping-pong");
    }
    auto vector = [&](std::string_view key) -> bool {
        const ParamValue* v = params.Find(key);
        if (v == nullptr) { fail(key, "is missing"); return false; }
        if (const Vec3* p = std::get_if<Vec3>(v)) { to_ = *p; return true; }
        fail(key, std::string("must be a vector, not ") + TypeName(*v));
        return false;
    };
    switch (kind_) {
        case Kind::Value:
            if (params.Find("from") == nullptr || params.Find("to") == nullptr) fail("from/to", "are both needed");
            number("from", fromValue_);
            number("to", toValue_);
            break;
        case Kind::Scale: vector("scale"); break;
        case Kind::Move:
            vector("position");
            if (const ParamValue* v = params.Find("islocal")) {
                if (const bool* b = std::get_if<bool>(v)) local_ = *b;
                else fail("islocal", std::string("must be a flag, not ") + TypeName(*v));
            }
            break;
    }
    return ok;
}

// Needs a current runtime once the table is valid. The tween joins the list only after Read
// succeeds, so a refused one is never stepped or counted.
std::shared_ptr<ParamTween> ParamTween::Make(Kind kind, Object& object, const ParamTable& params) {
    auto tween = std::make_shared<ParamTween>();
    tween->kind_ = kind;
    tween->object_ = &object;
    if (!tween->Read(params)) return nullptr;
    RegistryOf(Runtime::Current()).tweens.push_back(tween);
    return tween;
}

std::shared_ptr<ParamTween> ParamTween::Value(Object& o, const ParamTable& p) { return Make(Kind::Value, o, p); }
std::shared_ptr<ParamTween> ParamTween::Scale(Object& o, const ParamTable& p) { return Make(Kind::Scale, o, p); }
std::shared_ptr<ParamTween> ParamTween::Move(Object& o, const ParamTable& p) { return Make(Kind::Move, o, p); }

std::vector<std::shared_ptr<ParamTween>> ParamTween::List(const Object& object) {
    std::vector<std::shared_ptr<ParamTween>> out;
    if (Registry* r = CurrentRegistry())
        for (const auto& t : r->tweens)
            if (!t->destroyed_ && t->object_.Id() == object.Id()) out.push_back(t);
    return out;
}

size_t ParamTween::Count() {
    Registry* r = CurrentRegistry();
    if (r == nullptr) return 0;
    return static_cast<size_t>(std::count_if(r->tweens.begin(), r->tweens.end(), [](auto& t) { return !t->destroyed_; }));
}

// Sets flags only, because a method that a tween calls may get here while AdvanceAll walks the
// list; the erase there removes the tween.
void ParamTween::Destroy() {
    destroyed_ = true;
    running_ = false;
}

// Records the start when the delay is over, not when the tween is made, so changes to the object
// during the delay count. The space read for a move must match the one that Apply writes.
void ParamTween::Begin(Object& object) {
    running_ = true;
    switch (kind_) {
        case Kind::Value: break;
        case Kind::Scale: from_ = object.localScale; break;
        case Kind::Move:
            if (!local_) from_ = object.WorldPosition();
            else if (UiRect* rect = RectOf(object)) from_ = rect->LocalPosition();
            else from_ = object.localPosition;
            break;
    }
}

// k is not limited here, so a curve that passes 1 overshoots the target.
void ParamTween::Apply(Object& object, float k) {
    switch (kind_) {
        case Kind::Value: {
            // From 10 to 20 with k = 0.25 gives 12.5.
            const double value = fromValue_ + (toValue_ - fromValue_) * k;
            if (!onUpdate_.empty()) Call("onupdate", onUpdate_, updateTarget_.IsSet() ? updateTarget_ : object_, value);
            break;
        }
        case Kind::Scale: object.localScale = from_ + (to_ - from_) * k; break;
        case Kind::Move: {
            const Vec3 at = from_ + (to_ - from_) * k;
            if (!local_) object.SetWorldPosition(at);
            else if (UiRect* rect = RectOf(object)) rect->SetLocalPosition(at);
            else object.localPosition = at;
            break;
        }
    }
}

// Calls the method on each component of the target that has it. The missing-method warning comes
// at most once per tween, and not when the target is gone.
void ParamTween::Call(const char* hook, const std::string& method, const Handle<Object>& target, const MethodArg& arg) {
    bool called = false;
    Object* o = nullptr;
    // A method may destroy its object, other tweened objects or this tween's object, or add
    // components: the target is read again through its handle before each component.
    for (size_t i = 0; (o = target.Get()) != nullptr && i < o->ComponentCount(); ++i) {
        Component* c = o->ComponentAt(i);
        if (!c->HasMethod(method)) continue;
        called = true;
        const std::string objectName = o->GetName();  // the call may free the object
        Barrier([&] { return "The tween \"" + name_ + "\"'s " + hook + " call \"" + method + "\" on \"" + objectName + "\""; },
                [&] { c->CallMethod(method, arg); });
    }
    if (!called && !warnedMissing_ && o != nullptr) {
        warnedMissing_ = true;
        Log::Warning("No component of \"" + o->GetName() + "\" has the method \"" + method + "\" that a tween calls");
    }
}

// Returns whether the tween goes on; AdvanceAll drops it on false.
bool ParamTween::Step(double dt) {
    if (destroyed_) return false;
    Object* object = object_.Get();
    if (object == nullptr) return false;
    // An inactive object pauses its tween: neither the delay nor the elapsed time moves.
    if (!object->IsActiveInTree()) return true;
    if (!running_) {
        // With a delay of 0.1 and a step of 0.25, delay_ becomes -0.15 and the tween starts 0.15 s
        // in.
        delay_ -= dt;
        if (delay_ > 0) return true;
        dt = -delay_;   // the part of the frame after the delay
        delay_ = 0;
        Begin(*object);
    }
    elapsed_ += dt;
    // A little slack, so that N fixed steps of 1/N s end a pass exactly.
    const bool passOver = elapsed_ >= time_ - 1e-9;
    const float t = time_ <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed_ / time_));
    // The way back reads the same curve from 1 to 0, and so retraces the way out.
    const float along = reverse_ ? 1 - t : t;
    // The curve's exact end at the end of a pass (punch settles back to 0).
    const float k = passOver && ease_ != Ease::Punch ? (reverse_ ? 0.0f : 1.0f) : EaseValue(ease_, along);
    Apply(*object, k);
    // "onupdate" may have destroyed the object or this tween: it then ends without completing.
    if (destroyed_ || !object_ || object_->IsBeingDestroyed()) return false;
    if (!passOver) return true;
    // Time past the end carries over: 1.2 s into a 1 s pass leaves 0.2 s. Begin does not run
    // again, so the recorded start stays the same for later passes.
    if (loop_ != ParamLoop::None) {
        // A looping tween never completes: it starts its next pass.
        elapsed_ = std::max(0.0, elapsed_ - time_);
        if (loop_ == ParamLoop::PingPong) reverse_ = !reverse_;
        return true;
    }
    running_ = false;
    if (!onComplete_.empty()) Call("oncomplete", onComplete_, completeTarget_.IsSet() ? completeTarget_ : object_, {});
    return false;
}

void ParamTween::AdvanceAll(Runtime& runtime, double dt) {
    auto it = Registries().find(&runtime);
    if (it == Registries().end()) return;
    auto registry = it->second.lock();
    if (!registry) return;
    // Tweens made during this step wait for the next frame.
    const size_t count = registry->tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy taken by index: a method called in the step may add tweens and move the list's
        // storage, and the copy keeps this tween alive meanwhile.
        std::shared_ptr<ParamTween> t = registry->tweens[i];
        if (!t->Step(dt)) t->destroyed_ = true;
    }
    auto& list = registry->tweens;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& t) { return t->destroyed_; }), list.end());
}

}  // namespace engine
