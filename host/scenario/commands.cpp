/*
 * Finds scenario command and expectation entries by name across a fixed list of command groups.
 * Each lookup scans the groups in kGroups order, so the first group holding a name wins.
 */
#include "host/scenario/commands.h"

namespace host::scenario {

namespace {

// Every group of commands; a new group is added here (see commands.h).
const CommandGroup* const kGroups[] = {
    &kSetupCommands, &kInputCommands, &kProcessCommands, &kFlightCommands, &kDefinitionCommands,
    &kOutsideCommands, &kExpectCommands, &kStateFileCommands, &kWatchCommands,
};

// The member pointer picks which table of each group is searched; null means no group has that
// name.
const Command* find(const std::string& name, std::span<const Command> CommandGroup::*table) {
    for (const CommandGroup* group : kGroups)
        for (const Command& c : group->*table)
            if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

std::span<const CommandGroup* const> commandGroups() { return kGroups; }

const Command* findCommand(const std::string& name) { return find(name, &CommandGroup::commands); }
const Command* findExpectation(const std::string& name) { return find(name, &CommandGroup::expectations); }

// Names come out in group order, and duplicates are kept.
std::vector<std::string> expectationNames() {
    std::vector<std::string> names;
    for (const CommandGroup* group : kGroups)
        for (const Command& c : group->expectations) names.emplace_back(c.name);
    return names;
}

}  // namespace host::scenario
