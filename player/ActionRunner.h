// Runs one list of script actions against a timeline: the stack, variables with slash and dot
// paths, targets, properties, frame control, dragging, address requests and movie loading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/Value.h"

class CClip;
class CPlayer;

class CActionRunner {
public:
    CActionRunner(CPlayer& player, CClip& clip);
    void Run(const std::vector<uint8_t>& actions);

private:
    SValue Pop();
    void Push(SValue v) { m_stack.push_back(std::move(v)); }
    double PopNumber();
    int Version() const;
    void Unknown(uint8_t code);
    SValue GetProperty(CClip* clip, int index);
    void SetProperty(CClip* clip, int index, const SValue& value);
    void GetUrl(const std::string& url, const std::string& target, bool loadTarget);
    void GotoLabelOrFrame(const SValue& frame, bool play);
    SValue CallMethod(const SValue& object, const std::string& method, std::vector<SValue> args);

    CPlayer& m_player;
    CClip& m_base;
    void SetTarget(CClip* clip);

    CClip* m_pTarget;  // null after a target that does not exist: frame actions then do nothing
    // A script can remove its own timeline or its target: it then stops, or its target is gone.
    std::weak_ptr<int> m_baseToken;
    std::weak_ptr<int> m_targetToken;
    std::vector<SValue> m_stack;
};
