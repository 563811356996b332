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

bool is_ado_string(int type) {
    switch (type) {
    case 8:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
        return true;
    }
    return false;
}
