// The scenario commands, in groups by area, and the one place that lists
// the groups.
//
// Adding commands: write host/scenario/NAME_commands.cpp with a parse
// function (checks the line's words into a Step while the file is checked,
// throws through LineReader::fail) and a run function (does the step to the
// Runner) per command, and a group
//     extern const CommandGroup kNameCommands = {"name", kCommands, kExpectations};
// whose tables list each command with its Role (`expect WHAT ...` lines are
// looked up in the expectations table). Declare the group below, add it to
// kGroups in commands.cpp and the file to host/CMakeLists.txt. A command
// name may be used once across all groups (a test checks it).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/scenario/lexer.h"
#include "host/scenario/step.h"

namespace host::scenario {

// How a command relates to the host: options that shape it must come before
// the first step that uses it; steps on the process alone (environment,
// working folder, files) may stand anywhere; definitions name things while
// the file is checked and leave no step (an included file holds only them).
enum class Role { ShapesHost, UsesHost, Process, Definition };

struct Command {
    const char* name;
    void (*parse)(LineReader&, Step&);
    StepAction action;
    Role role;
};

struct CommandGroup {
    const char* area;
    std::span<const Command> commands;
    std::span<const Command> expectations;  // the words after `expect`
};

extern const CommandGroup kSetupCommands;  // host options, panel, windows, running time, pictures
extern const CommandGroup kInputCommands;  // mouse and PC keyboard
extern const CommandGroup kProcessCommands;  // environment, simulator folder, installed files
extern const CommandGroup kFlightCommands;  // aircraft quantities and the flight model
extern const CommandGroup kDefinitionCommands;  // named points and the files that hold them
extern const CommandGroup kOutsideCommands;  // the shared-memory block and programs beside the simulator
extern const CommandGroup kExpectCommands;  // `expect` and the expectations on gauges and files
extern const CommandGroup kStateFileCommands;  // the units' state file, its folder, file faults
extern const CommandGroup kWatchCommands;  // the aircraft's path against named points, waiting for an expectation

// True for a `panel` line.
bool loadsPanel(const Step& step);

std::span<const CommandGroup* const> commandGroups();

// The command or expectation of that name, or null.
const Command* findCommand(const std::string& name);
const Command* findExpectation(const std::string& name);
// Every expectation's name, for a message.
std::vector<std::string> expectationNames();

// Checks the lines of `input` (named `fileName` in messages) into `steps`;
// with `steps` null, only definitions are allowed (an included file).
// Throws ScenarioSyntaxError at the first fault.
void parseLines(std::istream& input, const std::string& fileName, Script& script, std::vector<Step>* steps);

}  // namespace host::scenario
