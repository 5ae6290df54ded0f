// The baseline for the start-up measurement: the least an ncursesw program can do to show one
// 80x25 screen of the same kind of characters (UTF-8 fill, several colours) and end.
#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_BLACK, COLOR_CYAN);
    const wchar_t fill[] = {L'\u2591', L'\0'};
    cchar_t cell;
    setcchar(&cell, fill, A_NORMAL, 1, nullptr);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 80; ++x) {
            mvadd_wch(y, x, &cell);
        }
    }
    attr_set(A_NORMAL, 2, nullptr);
    mvaddstr(24, 0, " Baseline");
    refresh();
    endwin();
    return 0;
}
