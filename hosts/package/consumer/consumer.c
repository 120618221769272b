/* Uses the installed header and library: the version and two validators. */
#include <corvella.h>
#include <stdio.h>

int main(void) {
    const int version = Info_Versao();
    const int valid = vCNPJ("58297038000239") == 1 && vCNPJ("58297038000238") == 0;
    printf("corvella %d, validators %s\n", version, valid ? "ok" : "wrong");
    return version == 307 && valid ? 0 : 1;
}
