#pragma once
// The command tables of the project list, resource sheet and network diagram frames. Each
// command goes to the controller of the view data the frame shows; without one every command
// does nothing and every item is disabled.
//
// The two sheets share one table: insert and delete (of projects or resources), the clipboard
// with the Gantt frame's item texts, Select All, columns, font sizes and printing; the project
// list adds Show Project, which opens the selected project's Gantt chart through the command
// layer. The network diagram has only its zoom and printing. As in the Gantt frame, Print,
// direct print and print preview go to the frame's window host; Print Setup and Page Setup stay
// with the document and the frame only decides whether they are offered.

#include <cstdint>
#include <functional>
#include <span>

#include "app/command_router.h"
#include "app/gantt_frame_rules.h"

class CQPDocumentCommands;
class CQPNetDiagramController;
class CQPSheetController;

// The command of the document's Gantt view list that opens the project with this object id; 0
// when the document has no such project.
int32_t GanttViewCommandOfProject(CQPDocumentCommands& commands, int32_t project_id);

enum class EQPSheetKind : int32_t { kProjects, kResources };

class CQPSheetFrameCommands : public CQPCommandMap {
public:
    struct Site {
        // The shown view data's controller; null while there is none.
        std::function<CQPSheetController*()> controller;
        // Opens the Gantt chart of the project with this object id (Show Project).
        std::function<void(int32_t project_id)> show_project;
        // Runs 57607 (print), 57608 (direct print) or 57609 (print preview) in the window host.
        std::function<void(int32_t)> print;
    };

    CQPSheetFrameCommands(EQPSheetKind kind, Site site);

    // Every command the table has an entry for.
    static std::span<const int32_t> CommandIds(EQPSheetKind kind);
    // Add Resource or Insert Project To Workspace; Delete Resource or Delete Project.
    static int32_t InsertCommand(EQPSheetKind kind);
    static int32_t DeleteCommand(EQPSheetKind kind);
    // The command a key decision of the frame runs; 0 for none (a passed or swallowed key).
    static int32_t KeyCommand(EQPSheetKind kind, hmp::app::EGanttFrameKey decision);

private:
    CQPSheetController* Controller() const;

    Site site_;
};

class CQPNetDiagramFrameCommands : public CQPCommandMap {
public:
    struct Site {
        std::function<CQPNetDiagramController*()> controller;
        std::function<void(int32_t)> print;
    };

    explicit CQPNetDiagramFrameCommands(Site site);

    static std::span<const int32_t> CommandIds();

private:
    CQPNetDiagramController* Controller() const;
    bool CanRun() const;

    Site site_;
};
