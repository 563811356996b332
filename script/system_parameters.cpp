#include "script/system_parameters.h"

#include <iterator>

namespace {

struct SysPar {
    bool integer;     // integer kind; text kind otherwise
    const char* text; // the value of a text entry
    int value;        // the value of an integer entry
};

// By index; the entries' names stand in the comments.
constexpr SysPar kSysPars[] = {
    {false, "", 0},                                // syspadb
    {false, "", 0},                                // syspausr
    {false, "", 0},                                // syspahlp
    {false, "", 0},                                // syspadbp
    {false, "", 0},                                // sysusr
    {false, "", 0},                                // sysws
    {false, "", 0},                                // wrecinfo
    {true, nullptr, 2},                            // dbnacase
    {true, nullptr, 1},                            // listscrl
    {false, "", 0},                                // sysrdenv
    {false, "", 0},                                // syswrenv
    {false, "15;01;15;01;00;07;-1;-1;14;01", 0},   // colout1
    {false, "15;03;15;03;00;07;-1;-1;00;03", 0},   // colout2
    {false, "00;04;04;00;00;07;-1;-1;-1;-1; ", 0}, // colerr
    {false, "15;02;15;02;15;06;-1;-1;-1;-1; ", 0}, // colwahl
    {false, "15;06;15;06;00;07;-1;-1;-1;-1", 0},   // coldisp1
    {false, "00;07;00;07;07;00;-1;-1;-1;-1", 0},   // colvfile
    {false, "", 0},                                // sysarpri
    {false, "", 0},                                // sysstpri
    {false, "", 0},                                // tnrppsda
    {false, "", 0},                                // tnranfor
    {false, "", 0},                                // tnrholen
    {false, "", 0},                                // tnrfrei
};

const SysPar* entry(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSysPars)))
        return nullptr;
    return &kSysPars[index];
}

} // namespace

const char* getsyspar(int index) {
    const SysPar* par = entry(index);
    return par != nullptr && !par->integer ? par->text : nullptr;
}

int getsysparint(int index) {
    const SysPar* par = entry(index);
    return par != nullptr && par->integer ? par->value : 0;
}
