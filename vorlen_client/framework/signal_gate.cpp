#include "vorlen_client/framework/signal_gate.h"
