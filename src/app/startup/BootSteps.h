#pragma once
// The boot's work that needs no screen, step by step: the settings file, the save-file digests, the
// data files, then the save-slot passes and the hall of fame. The boot screen's loader thread runs
// every step and shows the first failure; the headless start runs the same steps in the same order
// and ends at the first failure, so both roads find and refuse the same things.
#include <cstdint>
#include <functional>
#include <string>

class CServerCore;
class IGameServices;

// Takes the failure text of a step and the file it speaks of without naming it (empty when the text
// names its file, or speaks of none): the boot screen shows the text alone, the headless host's
// log names the file too.
using BootMessageSink = std::function<void(const std::string& text, const std::string& file)>;

// system.dat of the settings' folder (the caller sets it): loaded when it is sound (1); system.dat
// or gamekif.dat standing there but not readable is refused, named with its reason (0); a damaged
// system.dat is refused with text 18 and left as it is (0); a missing one is made with gamekif.dat from the
// defaults (1), or text 19 when that fails (0). Takes the settings lock.
int32_t CheckSettingsFile(const BootMessageSink& report);

// 1 when any save file that opens fails its own digest (a file changed outside the program), else 0.
int32_t CheckSaveFileDigests();

// The core's data-file check of the installed digest table: 1, or 0 with the text naming the file.
int32_t CheckInstalledDataFiles(CServerCore* core, const BootMessageSink& report);

// Seeds the shared generator from the clock, migrates every slot, moves one event in one start of a
// hundred when the migration changed no slot, then rebuilds the hall of fame from every slot. The
// caller makes sure nothing else touches the save slots meanwhile.
void RunSaveSlotPasses(IGameServices* game);
