#pragma once
// The creators of the manager's table: each answers a new group for the update code, or null.
#include <cstdint>

class CEventGrp;

CEventGrp* CreateTowerGroup(uint32_t code);
CEventGrp* CreateHighFieldGroup(uint32_t code);
// The dated group of a date table row (0-14); acts only on code 0x80.
CEventGrp* CreateDateGroup(int32_t row, uint32_t code);
