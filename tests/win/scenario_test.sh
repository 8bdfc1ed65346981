#!/usr/bin/env bash
# Squozen.exe used as a person uses it: the real program in a Wine virtual desktop (so that Wine activates windows
# and gives them the keyboard as Windows does), on a virtual display and in a Wine prefix of its own, driven by real
# keys and clicks (xdotool). What the program shows is read by scenario_probe.exe, which also says where to click;
# what it writes is looked at on disk. Every step waits for what it needs (a window, a state, a file) instead of
# sleeping, so that a loaded machine only makes the run slower.
#
# Usage: scenario_test.sh <wine-run.sh> <Squozen.exe> <scenario_probe.exe> <sample movies> <work folder>
set -u
wine_run=$1 program=$2 probe_exe=$3 corpus=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)

desktop=sqz
title="Zenvola SWF Optimizer"
big=swfdec-waitforframe2-4.swf  # 100,074 bytes: 98 K
middle=swfdec-offspring.swf     # version 6, 44,855 bytes
small=swfdec-swf4opcode.swf     # version 4 with scripts: Test and Optimize keep it as it is
extra=swfdec-Function-6.swf
raised=swfdec-morph-gradient-4.swf  # version 4 without scripts: raised to 6

prefix="$work/prefix"
export SQZ_WINEPREFIX="$prefix"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# A display of its own: keys and clicks reach only this program, whatever else runs.
unset DISPLAY
. "$here/../../scripts/xvfb.sh"
sqz_start_xvfb || exit 1
prefix1252="$work/prefix-1252"
cleanup() {
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix1252" wineserver -k 2>/dev/null || true
    sqz_stop_xvfb
}
trap cleanup EXIT

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
probe() { "$wine_run" "$probe_exe" "$desktop" "$@"; }
# Starts the program in the virtual desktop; the launcher ends when the program does.
start_program() { "$wine_run" explorer "/desktop=$desktop,1024x768" "$(winpath "$work/app/Squozen.exe")" >/dev/null 2>&1; }
shot() { import -window root "$work/$1.png" 2>/dev/null || true; }
wait_file() {  # path, seconds
    local i
    for i in $(seq 1 $(($2 * 10))); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "no file $1" >&2
    return 1
}
# Waits up to 30 s until the process `$1` has ended.
ended() {
    local i
    for i in $(seq 1 300); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
click_at() { xdotool mousemove "$1" "$2" click 1; }
# Clicks row `$1` and waits until the row named `$2` is the one selected.
select_row() { click_at $(probe point row "$1") && probe wait 30 selected "$2"; }
# Clicks the header of column `$1` and waits until the rows stand in the order `$2` (names joined by "|").
sort_by() { click_at $(probe point header "$1") && probe wait 30 order "$2"; }

# A step that fails inside a test's subshell names its command, so that a failure seen only in a log says where.
set -E
trap 'echo "step failed: $BASH_COMMAND" >&2' ERR

passed=0 failed=0
result() {  # name, status
    if [ "$2" -eq 0 ]; then
        echo "ok: $1"
        passed=$((passed + 1))
    else
        echo "FAILED: $1"
        shot "failed-$failed"
        failed=$((failed + 1))
    fi
}

rm -rf "$work"
mkdir -p "$work/app" "$work/movies"
cp "$program" "$work/app/Squozen.exe"
for m in "$big" "$middle" "$small" "$extra"; do cp "$corpus/$m" "$work/movies/"; done
"$wine_run" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w

# Three movies handed over at start-up, the largest first.
probe handoff "$(winpath "$work/movies/$big")" "$(winpath "$work/movies/$middle")" "$(winpath "$work/movies/$small")"
start_program &
launcher=$!
if ! probe wait 120 rows 3 || ! probe wait 30 active "$title"; then
    shot start
    echo "the program did not come up with its three rows"
    echo "0 passed, 1 failed"
    exit 1
fi

# At 96 DPI the list's images are drawn at 16 pixels and the toolbar's buttons are 63 pixels wide (the cells of the
# toolbar resource). at-100.png shows the program as it starts.
probe wait 30 image 16 && probe wait 30 button 63
at100=$?
sleep 1  # the screenshot is for a person to look at: the window's painting reaches the display a moment later
shot at-100

# The keyboard works in the list at once: Down selects the first row, and the status bar shows it.
xdotool key Down
probe wait 30 selected "$big" && probe wait 30 status0 "已选择 1 个文件，98 K"
result "Down at start selects the first row" $?

# The Options dialog by the menu's keys, closed with Escape; the menu bar still answers F10 afterwards, and the
# dialog's Alt+S saves the options.
(
    set -e
    xdotool key alt+o
    probe wait 30 menu 1
    xdotool key o
    probe wait 30 active "选项"
    xdotool key Escape
    probe wait 30 active "$title"
    probe wait 30 menu 0
    xdotool key F10
    probe wait 30 menu 1
    xdotool key o o
    probe wait 30 active "选项"
    xdotool key alt+s
    wait_file "$work/app/config.ini" 30
    probe wait 30 active "$title"
    grep -q "ISBACKUP=" "$work/app/config.ini"
)
result "Options by keyboard, Escape, Options by F10 and Alt+S writes config.ini" $?

# A click on the largest movie, then on the Name header (ascending) and on the size header (the one direction flag
# flipped: descending): the row moves, and the selection's K total and the commands' row follow it.
(
    set -e
    select_row 1 "$middle"
    select_row 0 "$big"
    sort_by 0 "$middle|$small|$big"
    probe wait 30 selected "$big"
    probe wait 30 status0 "已选择 1 个文件，98 K"
    sort_by 2 "$big|$middle|$small"
    probe wait 30 selected "$big"
    probe wait 30 status0 "已选择 1 个文件，98 K"
)
result "The K total after a sort is the selected row's" $?

# The largest movie clicked again, then sorted by Name once more: Save as copies the clicked row's movie.
(
    set -e
    select_row 0 "$big"
    sort_by 0 "$middle|$small|$big"
    xdotool key alt+f
    probe wait 30 menu 1
    xdotool key a
    probe wait 30 active "另存为"
    # The dialog takes keys once its name box has the focus; Return only when the name has arrived whole.
    probe wait 30 focus Edit
    xdotool type --delay 30 'C:\saved.swf'
    probe wait 30 focustext 'C:\saved.swf'
    xdotool key Return
    wait_file "$prefix/drive_c/saved.swf" 30
    probe wait 30 active "$title"
    cmp "$prefix/drive_c/saved.swf" "$work/movies/$big"
)
result "Click a row, sort by Name, Save as writes that row's movie" $?

# A column the user made wider keeps its width when the window is minimised and restored, and when a second start
# of the program hands over another movie (it minimises and restores the window too).
(
    set -e
    before=$(probe get width0)
    read -r x y <<<"$(probe point divider 0)"
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 20)) "$y" mousemove $((x + 60)) "$y" \
        mousemove $((x + 100)) "$y" mouseup 1
    probe wait 30 width0 $((before + 100))
    xdotool key alt+space
    probe wait 30 menu 1
    xdotool key n
    probe wait 30 iconic 1
    xdotool key alt+space
    probe wait 30 menu 1
    xdotool key r
    probe wait 30 iconic 0
    probe wait 30 width0 $((before + 100))
    probe handoff "$(winpath "$work/movies/$extra")"
    start_program
    probe wait 30 rows 4
    probe wait 30 width0 $((before + 100))
)
result "A dragged column width survives minimise, restore and a second copy's handoff" $?

# The list's own keys: the menu key opens the menu of the row the keyboard is on, whose Properties comes up; F2
# renames the row's movie on disk; Alt+Enter shows its properties again.
(
    set -e
    select_row 3 "${extra,,}"  # handed over, so in lower case
    xdotool key shift+F10
    probe wait 30 menu 1
    xdotool key p
    probe wait 30 active "属性"
    xdotool key Escape
    probe wait 30 active "$title"
    probe wait 30 focus SysListView32
    xdotool key F2
    probe wait 30 focus Edit
    xdotool type --delay 30 renamed
    xdotool key Return
    wait_file "$work/movies/renamed.swf" 30
    [ ! -e "$work/movies/$extra" ]
    probe wait 30 selected renamed.swf
    xdotool key alt+Return
    probe wait 30 active "属性"
    xdotool key Escape
    probe wait 30 active "$title"
)
result "The menu key, F2 and Alt+Enter reach the row's menu, its rename and its properties" $?

# Exit by the File menu: the program ends.
xdotool key alt+f x
ended "$launcher"
result "Exit from the File menu ends the program" $?

# Optimize with no row selected asks first. A second copy started while the question is open (Explorer's menu: the
# handoff value, then a start) hands over a third movie: the list stays as it is until the question is answered, and
# answered No, the third movie gets its row and the two others are as they were. question-handoff.png shows the
# question after the second start.
(
    set -e
    mkdir -p "$work/asked"
    for m in q1 q2 q3; do cp "$corpus/$middle" "$work/asked/$m.swf"; done
    probe handoff "$(winpath "$work/asked/q1.swf")" "$(winpath "$work/asked/q2.swf")"
    start_program &
    launcher=$!
    probe wait 120 rows 2
    probe wait 30 active "$title"
    probe wait 1 selected ""
    read -r w h x y <<<"$(probe rect toolbar | tr 'x+' '  ')"
    button=$(probe get button)
    click_at $((x + 2 * button + button / 2)) $((y + h / 2))
    probe wait 30 texts "*你要优化所有的文件吗？*"
    probe handoff "$(winpath "$work/asked/q3.swf")"
    start_program
    probe wait 30 texts "*你要优化所有的文件吗？*"
    probe wait 1 rows 2
    sleep 0.5
    shot question-handoff
    xdotool key n
    probe wait 30 rows 3
    probe wait 1 row2 "q3.swf|*|44,855|||6|就绪"
    probe wait 1 row0 "q1.swf|*|44,855|||6|就绪"
    probe wait 30 status2 "共计 3 个文件"
    for m in q1 q2 q3; do cmp "$corpus/$middle" "$work/asked/$m.swf"; done
    xdotool key alt+f x
    ended "$launcher"
)
result "A movie handed over while the question before Optimize is open gets its row when it is answered No" $?
# Failed, the step may have left the program up with its question: it is ended, so that the next steps start afresh.
[ "$(probe get window)" = 0 ] || WINEPREFIX="$prefix" wineserver -k

# A batch of 1,000 movies (copies of one uncompressed movie, each under its own name), all selected and
# optimized by the menu's keys. The selection pane shows the row in hand; a movie gone since it was added shows its
# failure box over the list as it stands, and the batch goes on once it is closed. Delete, Alt+F4 and a second
# copy's handoff do nothing meanwhile, nor does the close box; the window can be minimised, and the second copy
# restores it. Escape stops the batch after the row in hand, and the handoff is taken then.
# The movies before that point are optimized exactly, the others are as they were, and so are their rows.
# batch-failure.png shows the box, batch-1.png and batch-2.png the batch going on.
(
    set -e
    many="$work/many"
    mkdir -p "$many"
    for i in $(seq -w 1 1000); do cp "$corpus/$middle" "$many/m$i.swf"; done
    probe handoff-folder "$(winpath "$many")"
    start_program &
    launcher=$!
    probe wait 120 rows 1000
    probe wait 30 active "$title"
    close_box=$(probe point frame 20)
    minimise_box=$(probe point frame 8)
    rm "$many/m0003.swf"
    xdotool key ctrl+a
    probe wait 30 status0 "已选择 1000 个文件，*"
    xdotool key F10 Right Down o
    probe wait 30 focus Button
    probe wait 30 status0 "正在优化第 3 个文件，共 1000 个（按 Esc 停止）"
    sleep 1
    shot batch-failure
    xdotool key Return
    probe wait 30 status0 "正在优化第 * 个文件，共 1000 个（按 Esc 停止）"
    xdotool key Delete alt+F4
    click_at $close_box
    shot batch-1
    # The window can still be minimised; the batch goes on, and a second copy's start restores it.
    click_at $minimise_box
    probe wait 30 iconic 1
    probe wait 1 status0 "正在优化第 * 个文件，共 1000 个（按 Esc 停止）"
    probe handoff "$(winpath "$work/movies/$middle")"
    start_program
    probe wait 30 iconic 0
    probe wait 1 status0 "正在优化第 * 个文件，共 1000 个（按 Esc 停止）"
    sleep 0.2  # the list repaints in the batch's next pause
    shot batch-2
    xdotool key Escape
    probe wait 60 status0 "已选择 1000 个文件，*"
    probe wait 30 rows 1001
    kill -0 "$launcher"
    # The optimized movies come first, in the rows' order; each inflates to the movie it was.
    done=$(python3 - "$many" "$corpus/$middle" <<'PY'
import os, sys, zlib
folder, source = sys.argv[1], open(sys.argv[2], "rb").read()
names = sorted(n for n in os.listdir(folder) if not n.endswith("_bak.swf"))
assert len(names) == 999 and "m0003.swf" not in names, names[:5]
optimized = 0
for n in names:
    data = open(os.path.join(folder, n), "rb").read()
    if data[:3] == b"CWS":
        assert optimized == names.index(n), n + " optimized after a movie that was not"
        assert data[3] == 6 and data[4:8] == source[4:8] and zlib.decompress(data[8:]) == source[8:], n
        optimized += 1
    else:
        assert data == source, n + " changed"
assert 2 < optimized < 999, optimized
print(optimized + 1)
PY
)
    folder=$(winpath "$many")
    folder="${folder,,}\\"
    probe wait 1 row$((done - 1)) "m$(printf %04d "$done").swf|$folder|*|*%|6|已优化"
    probe wait 1 row2 "m0003.swf|$folder|44,855|||6|就绪"
    probe wait 1 row"$done" "m$(printf %04d $((done + 1))).swf|$folder|44,855|||6|就绪"
    probe wait 1 row999 "m1000.swf|$folder|44,855|||6|就绪"
    echo "stopped after $done of 1000 rows"
    # The same click on the close box, with no batch running, ends the program.
    click_at $close_box
    ended "$launcher"
)
result "A batch of 1,000 movies shows its progress, ignores other keys and stops at Escape" $?

# At 200 %: with the display at 192 DPI (Wine's LogPixels) the program starts with the images drawn for that scale: the
# list's at 32 pixels, the toolbar's 64-pixel ones on buttons twice as wide as at 96 DPI. at-200.png shows it.
(
    set -e
    [ "$at100" -eq 0 ]
    "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
    probe handoff "$(winpath "$work/movies/$big")" "$(winpath "$work/movies/$middle")"
    desktop=sqz200
    "$wine_run" explorer "/desktop=$desktop,1280x1000" "$(winpath "$work/app/Squozen.exe")" >/dev/null 2>&1 &
    launcher=$!
    probe wait 120 rows 2
    probe wait 30 image 32
    probe wait 30 button 126
    probe wait 30 active "$title"
    sleep 1
    shot at-200
    xdotool key alt+f x
    ended "$launcher"
)
result "The images are drawn for the display's DPI: at 96 and at 192" $?

# On a Western system: a prefix started in the English locale (ANSI code page 1252), with a Chinese font linked to the
# user-interface fonts as Windows links one (FontLink\SystemLink) and standing for the face the program's dialogs name
# (宋体, FontSubstitutes). Every text reads as the Chinese it is, never as mojibake:
# the title, the columns' headings, the toolbar's captions, the status bar, the rows' comments, the Options dialog, the
# About box, the question before a Test of the whole list and the rows after it (one tested, one kept at its version
# with the reason, which the status bar counts), read back as UTF-16; the status bar
# and the toolbar are painted (not blank). at-1252.png, options-1252.png, about-1252.png, question-1252.png and
# tested-1252.png show them.
(
    set -e
    export SQZ_WINEPREFIX="$prefix1252" SQZ_WINE_LOCALE=en_US.UTF-8
    "$wine_run" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$prefix1252" wineserver -w
    cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$prefix1252/drive_c/windows/Fonts/"
    python3 - "$work/chinese-font.reg" <<'PY'
import sys
link = "wqy-microhei.ttc,WenQuanYi Micro Hei"
multi = ",".join("%02x" % b for b in (link + "\0\0").encode("utf-16-le"))
key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion"
lines = ["Windows Registry Editor Version 5.00", "", "[%s\\FontLink\\SystemLink]" % key]
lines += ['"%s"=hex(7):%s' % (face, multi) for face in
          ("Tahoma", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI", "Arial")]
lines += ["", "[%s\\FontSubstitutes]" % key, '"宋体"="WenQuanYi Micro Hei"', '"SimSun"="WenQuanYi Micro Hei"', ""]
open(sys.argv[1], "w", encoding="utf-16").write("\r\n".join(lines))
PY
    "$wine_run" regedit /S "$(winpath "$work/chinese-font.reg")"
    WINEPREFIX="$prefix1252" wineserver -w
    mkdir -p "$work/western"
    cp "$corpus/$small" "$corpus/$extra" "$corpus/$raised" "$work/western/"
    probe handoff "$(winpath "$work/western/$small")" "$(winpath "$work/western/$extra")" \
        "$(winpath "$work/western/$raised")"
    desktop=sqz1252
    "$wine_run" explorer "/desktop=$desktop,1024x768" "$(winpath "$work/app/Squozen.exe")" >/dev/null 2>&1 &
    launcher=$!
    probe wait 120 rows 3
    probe wait 30 active "$title"
    probe wait 1 codepage 1252
    probe wait 1 title "$title"
    probe wait 1 headings "名称|路径|原始大小|优化后大小|比率|版本|注释"
    probe wait 1 captions "打开|测试|优化|移除|查看|帮助|退出"
    probe wait 30 status2 "共计 3 个文件"
    probe wait 1 row0 "${small,,}|*|12,790|||4|就绪"
    probe wait 1 row1 "${extra,,}|*|*|||6|已优化"
    probe wait 1 row2 "${raised,,}|*|188|||4|就绪"
    sleep 1
    shot at-1252
    for part in status toolbar; do
        colours=$(convert "$work/at-1252.png" -crop "$(probe rect $part)" +repage -format %k info:)
        [ "$colours" -gt 3 ]
    done
    xdotool key alt+o
    probe wait 30 menu 1
    xdotool key o
    probe wait 30 active "选项"
    probe wait 1 texts "查看及播放 flash 文件|优化之前测试 flash 文件|优化所选定的 flash 文件|优化之前备份 flash 文件|优化时为文件添加保护|选项设置|双击文件|保存(&S)|取消(&C)"
    sleep 0.5
    shot options-1252
    xdotool key Escape
    probe wait 30 active "$title"
    xdotool key alt+h
    probe wait 30 menu 1
    xdotool key a
    probe wait 30 active "关于 Zenvola SWF Optimizer"
    probe wait 1 texts "Zenvola SWF Optimizer 版本 1.10|Zenvola 软件工作室 出品|确定|技术支持：|http://www.zenvola.com|E-Mail:support@zenvola.com|警告：*"
    sleep 0.5
    shot about-1252
    xdotool key Escape
    probe wait 30 active "$title"
    # The toolbar's Test with no row selected asks first (the menu's is greyed then); Enter answers yes.
    read -r w h x y <<<"$(probe rect toolbar | tr 'x+' '  ')"
    button=$(probe get button)
    click_at $((x + button + button / 2)) $((y + h / 2))
    probe wait 30 texts "*你要测试所有项目吗？*"
    sleep 0.5
    shot question-1252
    xdotool key Return
    probe wait 60 row2 "${raised,,}|*|188|*|*%|4|已测试"
    probe wait 30 status0 "已选择 0 个文件，0 K；1 个低于版本 6 的影片保持原样（见注释列）"
    probe wait 1 row0 "${small,,}|*|12,790|||4|版本 4 保留：含脚本"
    probe wait 1 row1 "${extra,,}|*|*|||6|已优化"
    sleep 1
    shot tested-1252
    xdotool key alt+f x
    ended "$launcher"
)
result "On a Western system (code page 1252) every text reads as the Chinese it is" $?

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
