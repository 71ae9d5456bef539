#include "app/services/LoaderServices.h"

// The interface is abstract; this unit only checks that the header stands on its own.
