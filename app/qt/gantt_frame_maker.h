#pragma once
// The Gantt frames of the main window: a project's frame shows the Gantt view data the document
// keeps for it. Registered as the main window's Gantt frame maker, so a new or opened document
// shows its project's Gantt chart.

class CMainFrame;
class CQPApplicationData;

void RegisterGanttFrameMaker(CMainFrame* main, CQPApplicationData* data);
