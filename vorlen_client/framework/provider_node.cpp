#include "vorlen_client/framework/provider_node.h"
