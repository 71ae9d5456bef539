#pragma once
// Whether a party skill is running: while it is, every enemy outside its stagger and dying states
// stops and players take no HP damage. The SKILL task's running bit is the one source.
bool IsPartySkillFreezeOn();
