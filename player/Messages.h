// What a movie uses that the player does not play: each kind of thing is reported once.
#pragma once

#include <set>
#include <string>
#include <vector>

class CMessages {
public:
    void Report(const std::string& message) {
        if (m_seen.insert(message).second) {
            m_list.push_back(message);
        }
    }
    const std::vector<std::string>& List() const { return m_list; }

private:
    std::set<std::string> m_seen;
    std::vector<std::string> m_list;
};
