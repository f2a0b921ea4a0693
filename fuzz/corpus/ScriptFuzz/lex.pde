TITLE #INCLUDE 'x' + $STAGE 1..5 0x1f 'str
