#!/bin/sh
# Writes the configuration of the demo bus into folder $1, with the port set
# to the simulator's pseudo-terminal $2: three currencies and the five boards
# that tools/demo.sh starts.
set -eu
dir=$1
port=$2

mkdir -p "$dir/devices"

cat > "$dir/main.ini" <<INI
[StaticSettings]
port=$port

[Tranmission]
maxTries=2

[names]
1\\name=USD
2\\name=EUR
3\\name=GBP
size=3

[values]
1\\value="41,25"
2\\value="41,80"
3\\value="44,90"
4\\value="45,60"
5\\value="52,10"
6\\value="53,40"
size=6

[Devices]
1\\name=Hall_left
2\\name=Hall_right
3\\name=Window
4\\name=Clock
5\\name=Old_board
size=5
INI

board() {
    # name address type currencies(id:length ...)
    name=$1 address=$2 type=$3
    shift 3
    {
        echo "[Parameters]"
        echo "enabled=true"
        echo "name=$name"
        echo "address=$address"
        echo "status=0"
        echo "length=0"
        echo "type=$type"
        echo "port=$port"
        echo "swap=false"
        echo
        echo "[currencies]"
        i=0
        for c in "$@"; do
            i=$((i + 1))
            printf "%s\\id=%s\n" "$i" "${c%%:*}"
            printf "%s\\length=%s\n" "$i" "${c##*:}"
        done
        echo "size=$i"
    } > "$dir/devices/$name.ini"
}

board Hall_left 1 1 0:4 1:4
board Hall_right 2 1 1:4 2:4
board Window 3 2 0:5 1:5 2:5
board Clock 4 3
board Old_board 5 0 0:5 1:5
