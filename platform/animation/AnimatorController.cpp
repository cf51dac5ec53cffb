/*
 * Turns controller JSON into an AnimatorController whose cross-references are plain indices, so
 * names need no resolving later. Parse builds the JSON tree, then ParseController walks it with a
 * Reader that reports the failing JSON path. Parameters are read first because motions, speeds and
 * conditions look them up; in each layer the states and their motions come before the transitions
 * that target them. The helpers append to the half-built controller and return false at the first
 * problem, after which Parse drops the whole object. The Find methods search a finished controller
 * by hash.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>

#include "platform/animation/JsonReader.h"
#include "platform/animation/NameHash.h"
#include "platform/core/AssetRegistry.h"

namespace Engine {
namespace {

using AnimJson::Json;
using AnimJson::Reader;
using Controller = AnimatorController;

// Limits the direct children of one blend node. Nested blends each get their own allowance, so a
// state may hold more clips than this.
constexpr size_t kMaxBlendChildren = 32;

// Linear search by exact name. The result is -1 for an unknown name, which ParseController also
// uses to detect a duplicate declaration.
int ParamIndex(const Controller& c, const std::string& name) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
        if (c.parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Resolves a parameter name to its index. Blend axes and speed parameters set `numericOnly`
// because they need a float or int; conditions leave it off, since ReadCondition matches the type
// against the mode itself. On an unknown name `out` is left at -1.
bool ReadParamRef(Reader& r, const Controller& c, const Json& v, const std::string& path, int& out,
                  bool numericOnly) {
    if (!v.is_string()) return r.Fail(path, "expected a parameter name");
    out = ParamIndex(c, v.get<std::string>());
    if (out < 0) return r.Fail(path, "no parameter \"" + v.get<std::string>() + "\"");
    // Indexing is valid from here on, as the negative result has already returned.
    const ParameterType t = c.parameters[out].type;
    if (numericOnly && t != ParameterType::Float && t != ParameterType::Int)
        return r.Fail(path, "parameter \"" + c.parameters[out].name + "\" is not a float or int");
    return true;
}

// Reads one motion node and, by recursion, its children, appending them to `layer.motions` and
// storing the node's index in `out`. Clips also register in `state.leaves` in depth-first order.
// `state` must stay at one address throughout, which holds because no state is added while a
// motion is being read. A failure leaves the nodes read so far in place, to be discarded with the
// controller.
bool ReadMotion(Reader& r, Controller& c, Controller::Layer& layer, Controller::State& state,
                const Json& v, const std::string& path, int& out) {
    Controller::Motion m;
    if (v.is_string() || (v.is_object() && v.contains("clip"))) {
        const std::string clipPath = v.is_string() ? v.get<std::string>() : std::string();
        // A bare string is the clip path itself; for the object form this starts empty and is
        // filled from "clip".
        std::string p = clipPath;
        if (v.is_object() && !r.String(v, "clip", path, p)) return false;
        std::string err;
        m.clip = AssetRegistry::Load<AnimationClip>(p, err);
        if (!m.clip) return r.Fail(path, "clip \"" + p + "\" cannot be loaded: " + err);
        m.kind = Controller::MotionKind::Clip;
        // The leaf number is the clip's place within its state, while `out` is its place within
        // the layer. The second clip of a state gets leaf 1 even if its motion index is 7.
        m.leaf = static_cast<int>(state.leaves.size());
        // One looping clip is enough to make the whole state loop, even when its siblings in a
        // blend do not.
        state.loop = state.loop || m.clip->loop;
        out = static_cast<int>(layer.motions.size());
        state.leaves.push_back(out);
        layer.motions.push_back(std::move(m));
        ++c.leafCount;
        return true;
    }
    if (!r.Object(v, path)) return false;
    const bool is1 = v.contains("blend1d"), is2 = v.contains("blend2d");
    // Equal flags mean either neither key or both are present, and both cases are ambiguous.
    if (is1 == is2)
        return r.Fail(path, "a motion is a clip path, {\"clip\"}, {\"blend1d\"} or {\"blend2d\"}");
    if (is1) {
        m.kind = Controller::MotionKind::Blend1D;
        if (!ReadParamRef(r, c, v["blend1d"], path + "/blend1d", m.paramX, true)) return false;
    } else {
        m.kind = Controller::MotionKind::Blend2D;
        const Json& ps = v["blend2d"];
        // The array order matters: element 0 drives x and element 1 drives y, matching the order
        // in each child's "position".
        if (!ps.is_array() || ps.size() != 2)
            return r.Fail(path + "/blend2d", "expected [x parameter, y parameter]");
        if (!ReadParamRef(r, c, ps[0], path + "/blend2d/0", m.paramX, true) ||
            !ReadParamRef(r, c, ps[1], path + "/blend2d/1", m.paramY, true))
            return false;
    }
    auto ch = v.find("children");
    if (ch == v.end() || !ch->is_array() || ch->empty())
        return r.Fail(path + "/children", "a blend needs an array of children");
    if (ch->size() > kMaxBlendChildren)
        return r.Fail(path + "/children",
                      "at most " + std::to_string(kMaxBlendChildren) + " children");
    // Reserve this node's slot first so that children follow it.
    const int self = static_cast<int>(layer.motions.size());
    // The copy pushed here already has its kind and parameters, but its child lists stay empty
    // until the loop ends. In an empty layer, a blend of two clips takes index 0 and the clips
    // take 1 and 2, giving children {1, 2} and leaves {1, 2}.
    layer.motions.push_back(m);
    std::vector<int> children;
    std::vector<float> thresholds;
    std::vector<Vec2> positions;
    for (size_t i = 0; i < ch->size(); ++i) {
        const std::string cp = path + "/children/" + std::to_string(i);
        const Json& child = (*ch)[i];
        if (!r.Object(child, cp)) return false;
        if (is1) {
            float th = 0;
            auto t = child.find("threshold");
            if (t == child.end()) return r.Fail(cp + "/threshold", "missing");
            if (!r.Number(*t, cp + "/threshold", th)) return false;
            // Equality is refused as well, so neighbouring children are separated by a gap greater
            // than zero. Thresholds 0, 0.5, 0.5 fail at the third child.
            if (!thresholds.empty() && th <= thresholds.back())
                return r.Fail(cp + "/threshold", "thresholds must increase");
            thresholds.push_back(th);
        } else {
            auto p = child.find("position");
            if (p == child.end() || !p->is_array() || p->size() != 2)
                return r.Fail(cp + "/position", "expected [x, y]");
            Vec2 pos;
            if (!r.Number((*p)[0], cp + "/position/0", pos.x) ||
                !r.Number((*p)[1], cp + "/position/1", pos.y))
                return false;
            // An exact comparison against the earlier children; the child limit keeps this
            // pairwise check small.
            for (const Vec2& q : positions)
                if (q == pos) return r.Fail(cp + "/position", "two children at one position");
            positions.push_back(pos);
        }
        auto mm = child.find("motion");
        if (mm == child.end()) return r.Fail(cp + "/motion", "missing");
        int idx = -1;
        // The recursive call may grow `layer.motions` and move its storage, so no reference to a
        // node may be held across it.
        if (!ReadMotion(r, c, layer, state, *mm, cp + "/motion", idx)) return false;
        children.push_back(idx);
    }
    // Fetched by index after the last recursion, when the vector no longer grows. The lists built
    // alongside it have matching order: entry i of `children` belongs to entry i of `thresholds`
    // or `positions`.
    Controller::Motion& node = layer.motions[self];
    node.children = std::move(children);
    node.thresholds = std::move(thresholds);
    node.positions = std::move(positions);
    out = self;
    return true;
}

// Reads one test and rejects modes that make no sense for the parameter's type, so a parsed
// condition pairs a type with a mode that suits it. The parameter comes first because its type
// decides which modes are allowed.
bool ReadCondition(Reader& r, const Controller& c, const Json& v, const std::string& path,
                   Controller::Condition& out) {
    if (!r.Object(v, path)) return false;
    auto p = v.find("parameter");
    if (p == v.end()) return r.Fail(path + "/parameter", "missing");
    if (!ReadParamRef(r, c, *p, path + "/parameter", out.parameter, false)) return false;
    std::string mode;
    if (!r.String(v, "mode", path, mode)) return false;
    using M = Controller::ConditionMode;
    const ParameterType t = c.parameters[out.parameter].type;
    if (mode == "if")
        out.mode = M::If;
    else if (mode == "ifNot")
        out.mode = M::IfNot;
    else if (mode == "greater")
        out.mode = M::Greater;
    else if (mode == "less")
        out.mode = M::Less;
    else if (mode == "equals")
        out.mode = M::Equals;
    else if (mode == "notEqual")
        out.mode = M::NotEqual;
    else
        return r.Fail(path + "/mode", "unknown mode \"" + mode + "\"");
    // `If` and `IfNot` test a flag; the remaining four modes compare with the threshold.
    const bool flag = out.mode == M::If || out.mode == M::IfNot;
    const bool exact = out.mode == M::Equals || out.mode == M::NotEqual;
    if (t == ParameterType::Trigger && out.mode != M::If)
        return r.Fail(path + "/mode", "a trigger is tested with \"if\"");
    if (t == ParameterType::Bool && !flag)
        return r.Fail(path + "/mode", "a bool is tested with \"if\" or \"ifNot\"");
    // Exact equality is left out for floats, where rounding makes it unreliable. An int may use
    // all four comparisons.
    if (t == ParameterType::Float && !(out.mode == M::Greater || out.mode == M::Less))
        return r.Fail(path + "/mode", "a float is tested with \"greater\" or \"less\"");
    if (t == ParameterType::Int && flag)
        return r.Fail(path + "/mode", "an int is compared, not tested");
    (void)exact;
    // Read for every mode, so a threshold given next to "if" must still be a valid number.
    if (!r.OptNumber(v, "threshold", path, out.threshold)) return false;
    return true;
}

// Reads a transition list for a state or for the layer's any-state list. All states of the layer
// must already be in place, since targets are looked up by name among them. Results are appended
// to `out`.
bool ReadTransitions(Reader& r, const Controller& c, const Controller::Layer& layer,
                     const Json& arr, const std::string& path,
                     std::vector<Controller::Transition>& out) {
    if (!r.Array(arr, path)) return false;
    for (size_t i = 0; i < arr.size(); ++i) {
        const std::string p = path + "/" + std::to_string(i);
        const Json& t = arr[i];
        if (!r.Object(t, p)) return false;
        Controller::Transition tr;
        std::string to;
        if (!r.String(t, "to", p, to)) return false;
        // The field's default of 0 is a valid state index, so it is replaced by -1 to make a
        // failed lookup visible.
        tr.target = -1;
        for (size_t s = 0; s < layer.states.size(); ++s)
            if (layer.states[s].name == to) tr.target = static_cast<int>(s);
        if (tr.target < 0)
            return r.Fail(p + "/to", "no state \"" + to + "\" in layer \"" + layer.name + "\"");
        // The presence of the key is what turns the exit time on; a value of 0 still counts as
        // one. There is no upper limit, so 2.5, halfway through a third cycle, is accepted.
        if (auto e = t.find("exitTime"); e != t.end()) {
            tr.hasExitTime = true;
            if (!r.Number(*e, p + "/exitTime", tr.exitTime)) return false;
            if (tr.exitTime < 0.0f) return r.Fail(p + "/exitTime", "must not be negative");
        }
        if (!r.OptNumber(t, "duration", p, tr.duration) ||
            !r.OptNumber(t, "offset", p, tr.offset) ||
            !r.OptBool(t, "canTransitionToSelf", p, tr.canTransitionToSelf))
            return false;
        if (tr.duration < 0.0f) return r.Fail(p + "/duration", "must not be negative");
        if (auto cs = t.find("conditions"); cs != t.end()) {
            if (!r.Array(*cs, p + "/conditions")) return false;
            for (size_t k = 0; k < cs->size(); ++k) {
                Controller::Condition cond;
                if (!ReadCondition(r, c, (*cs)[k], p + "/conditions/" + std::to_string(k), cond))
                    return false;
                tr.conditions.push_back(cond);
            }
        }
        // Without either, nothing would hold the transition back. An entry with just "to" is
        // refused, while an empty condition list with an exit time of 0.9 passes.
        if (tr.conditions.empty() && !tr.hasExitTime)
            return r.Fail(p, "a transition needs conditions or an exit time");
        out.push_back(std::move(tr));
    }
    return true;
}

// Fills `c` from the root object. "parameters" may be absent, but at least one layer is required,
// and each layer needs at least one state. `c` is expected to be empty, because the duplicate
// checks compare with what it already holds.
bool ParseController(Reader& r, const Json& root, Controller& c) {
    if (!r.Object(root, "")) return false;
    if (auto ps = root.find("parameters"); ps != root.end()) {
        if (!r.Array(*ps, "/parameters")) return false;
        for (size_t i = 0; i < ps->size(); ++i) {
            const std::string p = "/parameters/" + std::to_string(i);
            const Json& v = (*ps)[i];
            if (!r.Object(v, p)) return false;
            Controller::Parameter par;
            std::string type;
            if (!r.String(v, "name", p, par.name) || !r.String(v, "type", p, type)) return false;
            if (par.name.empty()) return r.Fail(p + "/name", "must not be empty");
            if (ParamIndex(c, par.name) >= 0)
                return r.Fail(p + "/name", "parameter \"" + par.name + "\" is declared twice");
            if (type == "float")
                par.type = ParameterType::Float;
            else if (type == "int")
                par.type = ParameterType::Int;
            else if (type == "bool")
                par.type = ParameterType::Bool;
            else if (type == "trigger")
                par.type = ParameterType::Trigger;
            else
                return r.Fail(p + "/type",
                              "expected float, int, bool or trigger, not \"" + type + "\"");
            // A JSON boolean is stored as 1 or 0 whatever the declared type, so `true` on a float
            // gives 1.
            if (auto d = v.find("default"); d != v.end()) {
                if (d->is_boolean())
                    par.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                else if (!r.Number(*d, p + "/default", par.defaultValue))
                    return false;
            }
            par.hash = NameHash(par.name);
            // Names are already known to differ here, so a match is a real collision.
            // FindParameter compares hashes alone and would return the earlier parameter for both
            // names.
            for (const auto& other : c.parameters)
                if (other.hash == par.hash)
                    return r.Fail(p + "/name", "name hash collides with \"" + other.name + "\"");
            c.parameters.push_back(std::move(par));
        }
    }
    auto ls = root.find("layers");
    if (ls == root.end() || !ls->is_array() || ls->empty())
        return r.Fail("/layers", "needs at least one layer");
    for (size_t li = 0; li < ls->size(); ++li) {
        const std::string lp = "/layers/" + std::to_string(li);
        const Json& lv = (*ls)[li];
        if (!r.Object(lv, lp)) return false;
        Controller::Layer layer;
        // The first layer has its IK pass on unless the file says otherwise, and later layers have
        // it off. This must be set before the optional read below, which may replace it.
        layer.ikPass = li == 0;
        if (!r.String(lv, "name", lp, layer.name) || !r.OptNumber(lv, "weight", lp, layer.weight) ||
            !r.OptBool(lv, "ikPass", lp, layer.ikPass))
            return false;
        for (const auto& other : c.layers)
            if (other.name == layer.name)
                return r.Fail(lp + "/name", "two layers named \"" + layer.name + "\"");
        // An out-of-range weight is corrected rather than refused: 1.5 becomes 1 and -0.2 becomes
        // 0.
        layer.weight = Clamp01(layer.weight);
        // A missing mask and an empty array give the same result, an unmasked layer.
        if (auto m = lv.find("mask"); m != lv.end()) {
            if (!r.Array(*m, lp + "/mask")) return false;
            for (size_t k = 0; k < m->size(); ++k) {
                if (!(*m)[k].is_string())
                    return r.Fail(lp + "/mask/" + std::to_string(k), "expected a path");
                layer.mask.push_back((*m)[k].get<std::string>());
            }
        }
        auto ss = lv.find("states");
        if (ss == lv.end() || !ss->is_array() || ss->empty())
            return r.Fail(lp + "/states", "needs at least one state");
        // First the states and their motions, then the transitions that name them.
        for (size_t si = 0; si < ss->size(); ++si) {
            const std::string sp = lp + "/states/" + std::to_string(si);
            const Json& sv = (*ss)[si];
            if (!r.Object(sv, sp)) return false;
            Controller::State st;
            if (!r.String(sv, "name", sp, st.name) || !r.OptNumber(sv, "speed", sp, st.speed))
                return false;
            // Transitions and the default state refer to states by name, so a name must identify
            // one state in its layer. Other layers may reuse it.
            for (const auto& other : layer.states)
                if (other.name == st.name)
                    return r.Fail(sp + "/name", "two states named \"" + st.name + "\"");
            st.nameHash = NameHash(st.name);
            // Layer "Base" and state "Idle" hash as "Base.Idle", which lets FindState accept the
            // short or the qualified name.
            st.fullPathHash = NameHash(layer.name + "." + st.name);
            if (auto sp2 = sv.find("speedParameter"); sp2 != sv.end())
                if (!ReadParamRef(r, c, *sp2, sp + "/speedParameter", st.speedParameter, true))
                    return false;
            auto mv = sv.find("motion");
            if (mv == sv.end()) return r.Fail(sp + "/motion", "missing");
            // The state is stored before its motion is read, so that ReadMotion writes leaves and
            // the loop flag into the final object. `st` has been moved from and must not be used
            // afterwards. The reference below stays valid until the next state is pushed.
            layer.states.push_back(std::move(st));
            Controller::State& placed = layer.states.back();
            if (!ReadMotion(r, c, layer, placed, *mv, sp + "/motion", placed.motion)) return false;
        }
        // A separate pass lets a transition name a state declared later, or its own. Each JSON
        // entry added exactly one state, so index `si` refers to the same state in both arrays.
        for (size_t si = 0; si < ss->size(); ++si) {
            const std::string sp = lp + "/states/" + std::to_string(si);
            if (auto tv = (*ss)[si].find("transitions"); tv != (*ss)[si].end()) {
                std::vector<Controller::Transition> list;
                if (!ReadTransitions(r, c, layer, *tv, sp + "/transitions", list)) return false;
                layer.states[si].transitions = std::move(list);
            }
        }
        if (auto av = lv.find("anyState"); av != lv.end())
            if (!ReadTransitions(r, c, layer, *av, lp + "/anyState", layer.anyState)) return false;
        std::string def;
        if (!r.String(lv, "defaultState", lp, def, false)) return false;
        // With no name given, index 0 stands, which exists because an empty state list was
        // refused. A given name resets the index to -1 first, so that a misspelt one is reported
        // and does not fall back to the first state.
        if (!def.empty()) {
            layer.defaultState = -1;
            for (size_t s = 0; s < layer.states.size(); ++s)
                if (layer.states[s].name == def) layer.defaultState = static_cast<int>(s);
            if (layer.defaultState < 0)
                return r.Fail(lp + "/defaultState", "no state \"" + def + "\"");
        }
        c.layers.push_back(std::move(layer));
    }
    return r.Ok();
}

}  // namespace

// Syntax errors come straight from ParseText and structural ones from the Reader, both ending up
// in `error`. The controller is handed out just when the whole document was accepted, so callers
// do not see a partly filled one.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text,
                                                              const std::string& source,
                                                              std::string& error) {
    Json root;
    if (!AnimJson::ParseText(text, source, root, error)) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    Reader r(source);
    if (!ParseController(r, root, *c)) {
        error = r.Error();
        return nullptr;
    }
    return c;
}

// The file name is passed on as the source, so parse errors name the file.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::string& file,
                                                                 std::string& error) {
    std::string text;
    if (!AnimJson::ReadFile(file, text, error)) return nullptr;
    return Parse(text, file, error);
}

// Relies on the collision check made during parsing: one hash stands for at most one parameter.
int AnimatorController::FindParameter(int32_t hash) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].hash == hash) return static_cast<int>(i);
    return -1;
}

// A layer index out of range gives -1, the same as an unknown hash. Each state is tested against
// both of its hashes before the next, so the first state in file order that matches either one
// wins.
int AnimatorController::FindState(int layer, int32_t hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash || states[i].fullPathHash == hash)
            return static_cast<int>(i);
    return -1;
}

}  // namespace Engine
