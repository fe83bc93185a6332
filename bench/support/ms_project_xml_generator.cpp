/*
 * Builds the document front to back in one string: header and calendar, then tasks, resources and
 * assignments. Append formats the pieces that hold values, and fixed text is added directly. The
 * UIDs collected in workTasks tie the parts together: links take their predecessors from them, and
 * the assignments walk them at the end. One random engine feeds the choices in sequence, so
 * adding, removing or moving a pick changes the text after it.
 */
#include "ms_project_xml_generator.h"

#include <cstdio>
#include <random>
#include <vector>

namespace hmp::bench {

namespace {

// snprintf returns the length the full text would have, not what fitted, hence the bound: a result
// of 600 appends the 511 characters that stand before the terminator. A negative result appends
// nothing. The longest piece here, the opening part of a task, runs to roughly 450 characters, so
// a few more elements in it would reach the cut.
void Append(std::string& out, const char* format, auto... values) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0)
        out.append(buffer, static_cast<size_t>(n < static_cast<int>(sizeof buffer)
                                                   ? n
                                                   : static_cast<int>(sizeof buffer) - 1));
}

// The position gives the UID (index plus 1), and the last entry is written as the material
// resource, so new work resources belong before it.
constexpr const char* kResources[] = {"Planner",     "Engineer",  "Fitter",
                                      "Electrician", "Inspector", "Concrete"};

}  // namespace

// The distribution's algorithm is left to the standard library, so equal arguments give equal text
// only with the same library.
std::string MakeMSProjectXml(int32_t taskCount, uint32_t seed) {
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string out;
    // A task with its link and its assignment takes about 800 characters, so 900 per task leaves
    // some room and spares the string from moving as it grows.
    out.reserve(static_cast<size_t>(taskCount) * 900 + 4096);
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
        "\t<SaveVersion>14</SaveVersion>\n\t<Title>Generated</Title>\n"
        "\t<StartDate>2025-01-06T08:00:00</StartDate>\n\t<CalendarUID>1</CalendarUID>\n"
        "\t<MinutesPerDay>480</MinutesPerDay>\n\t<Calendars>\n\t\t<Calendar>\n"
        "\t\t\t<UID>1</UID>\n\t\t\t<Name>Standard</Name>\n"
        "\t\t\t<IsBaseCalendar>1</IsBaseCalendar>\n\t\t\t<WeekDays>\n";
    for (int day = 1; day <= 7; ++day) {
        // Day types run from 1 for Sunday to 7 for Saturday. The two shifts below add up to the
        // 480 minutes per day given in the header.
        const bool working = day != 1 && day != 7;
        Append(out,
               "\t\t\t\t<WeekDay>\n\t\t\t\t\t<DayType>%d</DayType>\n"
               "\t\t\t\t\t<DayWorking>%d</DayWorking>\n",
               day, working ? 1 : 0);
        if (working)
            out +=
                "\t\t\t\t\t<WorkingTimes>\n\t\t\t\t\t\t<WorkingTime><FromTime>08:00:00</FromTime>"
                "<ToTime>12:00:00</ToTime></WorkingTime>\n\t\t\t\t\t\t<WorkingTime><FromTime>"
                "13:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime>\n"
                "\t\t\t\t\t</WorkingTimes>\n";
        out += "\t\t\t\t</WeekDay>\n";
    }
    out +=
        "\t\t\t</WeekDays>\n\t\t</Calendar>\n\t</Calendars>\n\t<Tasks>\n"
        "\t\t<Task>\n\t\t\t<UID>0</UID>\n\t\t\t<Name>Generated</Name>\n"
        "\t\t\t<OutlineLevel>0</OutlineLevel>\n\t\t</Task>\n";

    std::vector<int> workTasks;
    int uid = 0;
    int phase = 0;
    // Phases and tasks share one run of UIDs from 1, as 0 is the project's own summary task above.
    // The last UID therefore equals taskCount.
    while (uid < taskCount) {
        ++phase;
        ++uid;
        Append(out,
               "\t\t<Task>\n\t\t\t<UID>%d</UID>\n\t\t\t<ID>%d</ID>\n\t\t\t<Name>Phase %d</Name>\n"
               "\t\t\t<OutlineNumber>%d</OutlineNumber>\n\t\t\t<OutlineLevel>1</OutlineLevel>\n"
               "\t\t\t<Summary>1</Summary>\n\t\t</Task>\n",
               uid, uid, phase, phase);
        // The size includes the phase itself, because i starts at 1: a size of 10 gives nine
        // tasks. The last phase stops when uid reaches taskCount and can stay empty, as with a
        // taskCount of 1.
        const int size = pick(10, 50);
        int previous = 0;
        for (int i = 1; i < size && uid < taskCount; ++i) {
            ++uid;
            const int hours = 8 * pick(1, 10);
            Append(
                out,
                "\t\t<Task>\n\t\t\t<UID>%d</UID>\n\t\t\t<ID>%d</ID>\n"
                "\t\t\t<Name>Task %d.%d</Name>\n\t\t\t<Type>0</Type>\n\t\t\t<IsNull>0</IsNull>\n"
                "\t\t\t<OutlineNumber>%d.%d</OutlineNumber>\n\t\t\t<OutlineLevel>2</OutlineLevel>\n"
                "\t\t\t<Start>2025-01-06T08:00:00</Start>\n\t\t\t<Finish>2025-01-06T17:00:00</"
                "Finish>\n"
                "\t\t\t<Duration>PT%dH0M0S</Duration>\n\t\t\t<DurationFormat>7</DurationFormat>\n"
                "\t\t\t<ConstraintType>0</ConstraintType>\n\t\t\t<Milestone>0</Milestone>\n"
                "\t\t\t<PercentComplete>0</PercentComplete>\n",
                uid, uid, phase, i, phase, i, hours);
            // About one link per task: to the previous task of the phase, or for the first
            // task of a phase to a task of the phase before.
            const int predecessor = previous != 0 ? previous
                                    : workTasks.empty()
                                        ? 0
                                        : workTasks[static_cast<size_t>(
                                              pick(0, static_cast<int>(workTasks.size()) - 1))];
            // Only the first work task of the document has no predecessor. The task's own UID
            // joins workTasks after this step, so a link points back to a smaller UID and links
            // cannot form a loop.
            if (predecessor != 0) {
                const int roll = pick(0, 9);
                // Link types in this format are 0 finish-finish, 1 finish-start, 2 start-finish
                // and 3 start-start. Rolls 0 to 6 give finish-start, and 7, 8 and 9 give one of
                // the others each.
                const int type = roll < 7 ? 1 : roll == 7 ? 3 : roll == 8 ? 0 : 2;
                // LinkLag counts tenths of a minute: 4800 is 480 minutes, one working day. About a
                // quarter of the links get a lag of one to three days.
                const int lag = pick(0, 3) == 0 ? 4800 * pick(1, 3) : 0;
                Append(out,
                       "\t\t\t<PredecessorLink>\n\t\t\t\t<PredecessorUID>%d</PredecessorUID>\n"
                       "\t\t\t\t<Type>%d</Type>\n\t\t\t\t<CrossProject>0</CrossProject>\n"
                       "\t\t\t\t<LinkLag>%d</LinkLag>\n\t\t\t\t<LagFormat>7</LagFormat>\n"
                       "\t\t\t</PredecessorLink>\n",
                       predecessor, type, lag);
            }
            out += "\t\t</Task>\n";
            workTasks.push_back(uid);
            previous = uid;
        }
    }
    out += "\t</Tasks>\n\t<Resources>\n";
    const int resourceCount = static_cast<int>(std::size(kResources));
    // Rates rise from 30 to 55 in steps of 5. Type 1 is a work resource and 0 a material.
    for (int r = 0; r < resourceCount; ++r)
        Append(out,
               "\t\t<Resource>\n\t\t\t<UID>%d</UID>\n\t\t\t<ID>%d</ID>\n\t\t\t<Name>%s</Name>\n"
               "\t\t\t<Type>%d</Type>\n\t\t\t<IsNull>0</IsNull>\n"
               "\t\t\t<StandardRate>%d</StandardRate>\n\t\t\t<StandardRateFormat>2</"
               "StandardRateFormat>\n"
               "\t\t</Resource>\n",
               r + 1, r + 1, kResources[r], r + 1 == resourceCount ? 0 : 1, 30 + 5 * r);
    out += "\t</Resources>\n\t<Assignments>\n";
    int assignment = 0;
    // Phases are not in workTasks and get no assignment. The pick includes both ends, matching
    // resource UIDs 1 to 6.
    for (int task : workTasks) {
        ++assignment;
        Append(out,
               "\t\t<Assignment>\n\t\t\t<UID>%d</UID>\n\t\t\t<TaskUID>%d</TaskUID>\n"
               "\t\t\t<ResourceUID>%d</ResourceUID>\n\t\t\t<Units>1</Units>\n"
               "\t\t\t<Work>PT8H0M0S</Work>\n\t\t</Assignment>\n",
               assignment, task, pick(1, resourceCount));
    }
    out += "\t</Assignments>\n</Project>\n";
    return out;
}

}  // namespace hmp::bench
