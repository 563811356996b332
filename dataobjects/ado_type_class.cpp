#include "dataobjects/ado_type_class.h"

bool is_ado_numeric(int type) {
    switch (type) {
    case 4:
    case 5:
    case 14:
    case 131:
    case 139:
        return true;
    }
    return false;
}
