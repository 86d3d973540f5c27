#include "player/ActionRunner.h"

#include <cmath>
#include <numbers>

#include "player/ByteReader.h"
#include "player/Player.h"
#include "player/PlayerError.h"

namespace {

constexpr size_t kMaxSteps = 200000;
constexpr size_t kMaxStack = 10000;
constexpr int kPropertyCount = 22;

const char* const kPropertyNames[kPropertyCount] = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

std::string Hex(uint8_t code) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[code >> 4] + digits[code & 15];
}

SRect Bounds(const SDisplayObject& object);

SRect Union(SRect a, const SRect& b) {
    if (b.Empty()) {
        return a;
    }
    if (a.Empty()) {
        return b;
    }
    return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax),
            std::max(a.yMax, b.yMax)};
}

SRect Transformed(const SRect& r, const SMatrix& m) {
    if (r.Empty()) {
        return r;
    }
    SRect out{1e30, 1e30, -1e30, -1e30};
    for (double x : {r.xMin, r.xMax}) {
        for (double y : {r.yMin, r.yMax}) {
            double tx = 0, ty = 0;
            m.Apply(x, y, tx, ty);
            out = {std::min(out.xMin, tx), std::min(out.yMin, ty), std::max(out.xMax, tx),
                   std::max(out.yMax, ty)};
        }
    }
    return out;
}

// In the object's own space.
SRect Bounds(const SDisplayObject& object) {
    if (object.character == nullptr) {
        return {};
    }
    if (const auto* shape = std::get_if<SShape>(object.character)) {
        return shape->bounds;
    }
    if (const auto* text = std::get_if<SEditText>(object.character)) {
        return text->bounds;
    }
    SRect r;
    if (object.clip) {
        for (const auto& [depth, child] : object.clip->objects) {
            r = Union(r, Transformed(Bounds(child), child.matrix));
        }
    }
    for (const SDisplayObject& part : object.parts) {
        if ((part.states & 1u) != 0) {
            r = Union(r, Transformed(Bounds(part), part.matrix));
        }
    }
    return r;
}

}  // namespace

CActionRunner::CActionRunner(CPlayer& player, CClip& clip)
    : m_player(player),
      m_base(clip),
      m_pTarget(&clip),
      m_baseToken(clip.token),
      m_targetToken(clip.token) {}

void CActionRunner::SetTarget(CClip* clip) {
    m_pTarget = clip;
    m_targetToken = clip == nullptr ? std::weak_ptr<int>() : clip->token;
}

int CActionRunner::Version() const {
    return m_base.movie->Version();
}

SValue CActionRunner::Pop() {
    if (m_stack.empty()) {
        return {};
    }
    SValue v = std::move(m_stack.back());
    m_stack.pop_back();
    return v;
}

double CActionRunner::PopNumber() {
    return Pop().ToNumber(Version());
}

void CActionRunner::Unknown(uint8_t code) {
    m_player.m_messages.Report("script action " + Hex(code) + " is skipped");
}

SValue CActionRunner::GetProperty(CClip* clip, int index) {
    if (clip == nullptr || clip->owner == nullptr) {
        return {};
    }
    const SDisplayObject& o = *clip->owner;
    const SMatrix& m = o.matrix;
    switch (index) {
        case 0:
            return SValue::Number(m.tx / 20);
        case 1:
            return SValue::Number(m.ty / 20);
        case 2:
            return SValue::Number(std::hypot(m.a, m.b) * 100);
        case 3:
            return SValue::Number(std::hypot(m.c, m.d) * 100);
        case 4:
            return SValue::Number(clip->frame + 1);
        case 5:
        case 12:
            return SValue::Number(clip->FrameCount());
        case 6:
            return SValue::Number(o.cxform.ma * 100);
        case 7:
            return SValue::Number(o.visible ? 1 : 0);
        case 8:
        case 9: {
            const SRect r = Transformed(Bounds(o), m);
            return SValue::Number(
                r.Empty() ? 0 : (index == 8 ? r.xMax - r.xMin : r.yMax - r.yMin) / 20);
        }
        case 10:
            return SValue::Number(std::atan2(m.b, m.a) * 180 / std::numbers::pi);
        case 11:
            return SValue::String(clip->Path());
        case 13:
            return SValue::String(clip->Name());
        case 14:
            return SValue::String("");
        case 15:
            return SValue::String(clip->movie->Name());
        case 16:
            return SValue::Number(1);
        case 17:
            return SValue::Number(1);
        case 18:
            return SValue::Number(5);
        case 19:
            return SValue::String("HIGH");
        case 20:
        case 21: {
            SMatrix toStage;
            for (CClip* c = clip; c != nullptr && c->owner != nullptr; c = c->parent) {
                toStage = c->owner->matrix * toStage;
            }
            SMatrix inverse;
            double x = m_player.m_mouseX * 20, y = m_player.m_mouseY * 20;
            if (toStage.Invert(inverse)) {
                inverse.Apply(m_player.m_mouseX * 20, m_player.m_mouseY * 20, x, y);
            }
            return SValue::Number(std::round(index == 20 ? x / 20 : y / 20));
        }
        default:
            return {};
    }
}

void CActionRunner::SetProperty(CClip* clip, int index, const SValue& value) {
    if (clip == nullptr || clip->owner == nullptr || clip->parent == nullptr) {
        return;
    }
    SDisplayObject& o = *clip->owner;
    const double v = value.ToNumber(Version());
    if (std::isnan(v) && index != 13) {
        return;
    }
    SMatrix& m = o.matrix;
    switch (index) {
        case 0:
            m.tx = v * 20;
            break;
        case 1:
            m.ty = v * 20;
            break;
        case 2:
        case 3:
        case 10: {
            const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
            const double rot = std::atan2(m.b, m.a);
            const double skew = std::atan2(-m.c, m.d);
            const double nsx = index == 2 ? v / 100 : sx;
            const double nsy = index == 3 ? v / 100 : sy;
            const double nrot = index == 10 ? v * std::numbers::pi / 180 : rot;
            const double nskew = index == 10 ? skew + (nrot - rot) : skew;
            m.a = nsx * std::cos(nrot);
            m.b = nsx * std::sin(nrot);
            m.c = -nsy * std::sin(nskew);
            m.d = nsy * std::cos(nskew);
            break;
        }
        case 6:
            o.cxform.ma = static_cast<float>(v / 100);
            break;
        case 7:
            o.visible = v != 0;
            return;
        case 8:
        case 9: {
            const SRect r = Bounds(o);
            const double size = index == 8 ? r.xMax - r.xMin : r.yMax - r.yMin;
            if (size > 0) {
                const double scale = v * 20 / size;
                if (index == 8) {
                    m.a = scale;
                    m.b = 0;
                } else {
                    m.d = scale;
                    m.c = 0;
                }
            }
            break;
        }
        case 13:
            o.name = value.ToString();
            return;
        default:
            return;
    }
    o.scripted = true;
}

void CActionRunner::GetUrl(const std::string& url, const std::string& target, bool loadTarget) {
    const std::string lower = LowerCase(target);
    if (loadTarget || (lower.rfind("_level", 0) == 0 && !url.empty())) {
        CClip* clip = lower.rfind("_level", 0) == 0 && lower.size() > 6 && lower.substr(6) == "0"
                          ? &m_player.m_root
                          : m_player.Target(m_base, target);
        if (clip == nullptr) {
            m_player.m_messages.Report("a movie is loaded into " + target + ", which is not there");
            return;
        }
        if (url.empty()) {
            clip->objects.clear();
            clip->timeline = nullptr;
            return;
        }
        m_player.LoadInto(*clip, url);
        return;
    }
    m_player.m_requests.push_back({url, target});
}

void CActionRunner::GotoLabelOrFrame(const SValue& frame, bool play) {
    if (m_pTarget == nullptr) {
        return;
    }
    CClip* clip = m_pTarget;
    std::string text = frame.ToString();
    int index = -1;
    if (frame.type == SValue::EType::String) {
        const size_t colon = text.rfind(':');
        if (colon != std::string::npos) {
            clip = m_player.Target(*m_pTarget, text.substr(0, colon));
            text = text.substr(colon + 1);
        }
        if (clip == nullptr || clip->timeline == nullptr) {
            return;
        }
        const double n = SValue::String(text).ToNumber(7);
        if (!std::isnan(n)) {
            index = static_cast<int>(n) - 1;
        } else {
            for (const auto& [label, at] : clip->timeline->labels) {
                if (LowerCase(label) == LowerCase(text)) {
                    index = at;
                }
            }
        }
    } else {
        index = static_cast<int>(frame.ToNumber(Version())) - 1;
    }
    if (clip == nullptr || index < 0) {
        return;
    }
    m_player.Goto(*clip, index);
    clip->playing = play;
}

SValue CActionRunner::CallMethod(const SValue& object, const std::string& method,
                                 std::vector<SValue> args) {
    if (object.type != SValue::EType::Object || !object.object) {
        m_player.m_messages.Report("method " + method + " is called on something not an object");
        return {};
    }
    SScriptObject& o = *object.object;
    if (o.className == "Sound") {
        if (method == "setVolume" && !args.empty()) {
            o.properties["volume"] = SValue::Number(args[0].ToNumber(Version()));
            // A Sound made without a target speaks for the whole movie.
            m_player.m_sound.SetVolume(args[0].ToNumber(Version()));
            return {};
        }
        if (method == "getVolume") {
            const auto it = o.properties.find("volume");
            return it == o.properties.end() ? SValue::Number(100) : it->second;
        }
    }
    m_player.m_messages.Report("method " + o.className + "." + method + " is skipped");
    return {};
}

void CActionRunner::Run(const std::vector<uint8_t>& actions) {
    const int version = Version();
    size_t pc = 0;
    size_t steps = 0;
    while (pc < actions.size()) {
        if (m_baseToken.expired()) {
            return;
        }
        if (m_targetToken.expired()) {
            m_pTarget = nullptr;
        }
        if (++steps > kMaxSteps) {
            m_player.m_messages.Report("a script ran too long and was stopped");
            return;
        }
        if (m_stack.size() > kMaxStack) {
            m_player.m_messages.Report("a script's stack grew too deep and it was stopped");
            return;
        }
        const uint8_t code = actions[pc++];
        if (code == 0) {
            return;
        }
        std::span<const uint8_t> payload;
        if (code >= 0x80) {
            if (actions.size() - pc < 2) {
                m_player.m_messages.Report("a script ends inside an action");
                return;
            }
            const size_t length = actions[pc] | actions[pc + 1] << 8;
            pc += 2;
            if (length > actions.size() - pc) {
                m_player.m_messages.Report("a script's action runs past its end");
                return;
            }
            payload = std::span(actions).subspan(pc, length);
            pc += length;
        }
        CByteReader in(payload, "script action " + Hex(code));
        try {
            switch (code) {
                case 0x04:  // next frame
                    if (m_pTarget != nullptr) {
                        m_player.Goto(*m_pTarget, m_pTarget->frame + 1);
                        m_pTarget->playing = false;
                    }
                    break;
                case 0x05:  // previous frame
                    if (m_pTarget != nullptr) {
                        m_player.Goto(*m_pTarget, m_pTarget->frame - 1);
                        m_pTarget->playing = false;
                    }
                    break;
                case 0x06:
                    if (m_pTarget != nullptr) {
                        m_pTarget->playing = true;
                    }
                    break;
                case 0x07:
                    if (m_pTarget != nullptr) {
                        m_pTarget->playing = false;
                    }
                    break;
                case 0x0A:
                case 0x0B:
                case 0x0C:
                case 0x0D: {
                    const double b = PopNumber();
                    const double a = PopNumber();
                    double r = code == 0x0A   ? a + b
                               : code == 0x0B ? a - b
                               : code == 0x0C ? a * b
                                              : a / b;
                    Push(SValue::Number(r));
                    break;
                }
                case 0x0E:    // equals
                case 0x0F: {  // less
                    const double b = PopNumber();
                    const double a = PopNumber();
                    const bool r = code == 0x0E ? a == b : a < b;
                    Push(version < 5 ? SValue::Number(r ? 1 : 0) : SValue::Bool(r));
                    break;
                }
                case 0x10:
                case 0x11: {
                    const bool b = Pop().ToBool(version);
                    const bool a = Pop().ToBool(version);
                    const bool r = code == 0x10 ? a && b : a || b;
                    Push(version < 5 ? SValue::Number(r ? 1 : 0) : SValue::Bool(r));
                    break;
                }
                case 0x12: {
                    const bool r = !Pop().ToBool(version);
                    Push(version < 5 ? SValue::Number(r ? 1 : 0) : SValue::Bool(r));
                    break;
                }
                case 0x13: {
                    const std::string b = Pop().ToString();
                    const std::string a = Pop().ToString();
                    Push(version < 5 ? SValue::Number(a == b ? 1 : 0) : SValue::Bool(a == b));
                    break;
                }
                case 0x14:
                    Push(SValue::Number(static_cast<double>(Pop().ToString().size())));
                    break;
                case 0x17:
                    Pop();
                    break;
                case 0x18: {
                    const double v = PopNumber();
                    Push(SValue::Number(std::isfinite(v) ? std::trunc(v) : 0));
                    break;
                }
                case 0x1C: {
                    const std::string name = Pop().ToString();
                    CClip* clip = nullptr;
                    std::string leaf;
                    if (m_player.SplitVariable(m_pTarget ? *m_pTarget : m_base, name, clip, leaf)) {
                        const std::string lower = LowerCase(leaf);
                        for (int i = 0; i < kPropertyCount; ++i) {
                            if (lower == kPropertyNames[i] && clip != nullptr) {
                                Push(GetProperty(clip, i));
                                goto next;
                            }
                        }
                    }
                    Push(m_player.ReadVariable(m_pTarget ? *m_pTarget : m_base, name));
                    break;
                }
                case 0x1D: {
                    SValue value = Pop();
                    const std::string name = Pop().ToString();
                    m_player.WriteVariable(m_pTarget ? *m_pTarget : m_base, name, value);
                    break;
                }
                case 0x20: {
                    const std::string path = Pop().ToString();
                    SetTarget(path.empty() ? &m_base : m_player.Target(m_base, path));
                    break;
                }
                case 0x21: {
                    const std::string b = Pop().ToString();
                    const std::string a = Pop().ToString();
                    Push(SValue::String(a + b));
                    break;
                }
                case 0x22: {
                    const int index = static_cast<int>(PopNumber());
                    const std::string path = Pop().ToString();
                    CClip* clip = m_player.Target(m_pTarget ? *m_pTarget : m_base, path);
                    Push(GetProperty(clip, index));
                    break;
                }
                case 0x23: {
                    SValue value = Pop();
                    const int index = static_cast<int>(PopNumber());
                    const std::string path = Pop().ToString();
                    SetProperty(m_player.Target(m_pTarget ? *m_pTarget : m_base, path), index,
                                value);
                    break;
                }
                case 0x26:
                    m_player.m_traces.push_back(Pop().ToString());
                    break;
                case 0x27: {
                    const std::string path = Pop().ToString();
                    const bool lockCenter = Pop().ToBool(version);
                    const bool constrain = Pop().ToBool(version);
                    SRect limit;
                    if (constrain) {
                        limit.yMax = PopNumber() * 20;
                        limit.xMax = PopNumber() * 20;
                        limit.yMin = PopNumber() * 20;
                        limit.xMin = PopNumber() * 20;
                    }
                    CClip* clip = m_player.Target(m_pTarget ? *m_pTarget : m_base, path);
                    if (clip != nullptr && clip->owner != nullptr && clip->parent != nullptr) {
                        m_player.m_pDrag = clip;
                        m_player.m_dragToken = clip->token;
                        m_player.m_bDragLimit = constrain;
                        m_player.m_dragLimit = limit;
                        m_player.m_dragDX = 0;
                        m_player.m_dragDY = 0;
                        if (!lockCenter) {
                            SMatrix toStage;
                            for (CClip* c = clip->parent; c != nullptr && c->owner != nullptr;
                                 c = c->parent) {
                                toStage = c->owner->matrix * toStage;
                            }
                            SMatrix inverse;
                            double px = m_player.m_mouseX * 20, py = m_player.m_mouseY * 20;
                            if (toStage.Invert(inverse)) {
                                inverse.Apply(m_player.m_mouseX * 20, m_player.m_mouseY * 20, px,
                                              py);
                            }
                            m_player.m_dragDX = clip->owner->matrix.tx - px;
                            m_player.m_dragDY = clip->owner->matrix.ty - py;
                        }
                    }
                    break;
                }
                case 0x28:
                    m_player.m_pDrag = nullptr;
                    break;
                case 0x40: {
                    const std::string name = Pop().ToString();
                    const double count = PopNumber();
                    for (int i = 0; i < count && i < 256; ++i) {
                        Pop();
                    }
                    auto object = std::make_shared<SScriptObject>();
                    object->className = name;
                    if (name != "Sound" && name != "Object") {
                        m_player.m_messages.Report("objects of class " + name + " do nothing");
                    }
                    Push({SValue::EType::Object, 0, {}, object});
                    break;
                }
                case 0x52: {
                    const std::string method = Pop().ToString();
                    const SValue object = Pop();
                    const double count = PopNumber();
                    std::vector<SValue> args;
                    for (int i = 0; i < count && i < 256; ++i) {
                        args.push_back(Pop());
                    }
                    Push(CallMethod(object, method, std::move(args)));
                    break;
                }
                case 0x81:
                    if (m_pTarget != nullptr) {
                        m_player.Goto(*m_pTarget, in.U16());
                        m_pTarget->playing = false;
                    }
                    break;
                case 0x83: {
                    const std::string url = in.String();
                    const std::string target = in.String();
                    GetUrl(url, target, false);
                    break;
                }
                case 0x8B: {
                    const std::string path = in.String();
                    SetTarget(path.empty() ? &m_base : m_player.Target(m_base, path));
                    break;
                }
                case 0x8C: {  // go to label
                    GotoLabelOrFrame(SValue::String(in.String()), false);
                    break;
                }
                case 0x96:
                    while (!in.AtEnd()) {
                        const uint8_t type = in.U8();
                        switch (type) {
                            case 0:
                                Push(SValue::String(in.String()));
                                break;
                            case 1:
                                Push(SValue::Number(in.Float()));
                                break;
                            case 2:
                                Push({SValue::EType::Null, 0, {}, {}});
                                break;
                            case 3:
                                Push({});
                                break;
                            case 5:
                                Push(SValue::Bool(in.U8() != 0));
                                break;
                            case 6:
                                Push(SValue::Number(in.Double()));
                                break;
                            case 7:
                                Push(SValue::Number(static_cast<int32_t>(in.U32())));
                                break;
                            default:
                                m_player.m_messages.Report("pushed values of type " +
                                                           std::to_string(type) + " are skipped");
                                return;
                        }
                    }
                    break;
                case 0x99:
                case 0x9D: {
                    const int16_t offset = in.S16();
                    if (code == 0x9D && !Pop().ToBool(version)) {
                        break;
                    }
                    const int64_t to = static_cast<int64_t>(pc) + offset;
                    if (to < 0 || to > static_cast<int64_t>(actions.size())) {
                        m_player.m_messages.Report("a script jumps outside itself");
                        return;
                    }
                    pc = static_cast<size_t>(to);
                    break;
                }
                case 0x9A: {
                    const uint8_t method = in.U8();
                    const std::string target = Pop().ToString();
                    const std::string url = Pop().ToString();
                    if (method & 0x80u) {
                        m_player.m_messages.Report("loading variables is not played");
                        break;
                    }
                    GetUrl(url, target, (method & 0x40u) != 0);
                    break;
                }
                case 0x9F: {
                    const uint8_t flags = in.U8();
                    if (flags & 0x02u) {
                        in.U16();  // scene bias
                    }
                    GotoLabelOrFrame(Pop(), (flags & 1u) != 0);
                    break;
                }
                default:
                    Unknown(code);
                    break;
            }
        } catch (const CPlayerError& error) {
            m_player.m_messages.Report(error.what());
            return;
        }
    next:;
    }
}
