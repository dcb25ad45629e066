; testrom.s -- a small game of our own for the Asteroids hardware, to test the MAME bridge
;
; It runs on the emulated arcade board as the arcade program would: one frame per four
; interrupts, display lists double-buffered in vector RAM (word 0 flipped between a jump
; to word $001 and to word $201, then the go write to $3000), the next list built in the
; other half.  A ship turns, thrusts and fires on the switches; asteroids and a saucer are
; calls to the vector ROM's drawing addresses; shots score.  Credits come from the coin
; switch and a game from the start switch.  RAM the bridge reads, as the arcade program
; keeps it: $1C players in the game, $52/$53 the score (BCD, tens), $57 ships, $5C frames.

        .setcpu "6502"

; Hardware
SW_HALT     = $2002     ; bit 7: the vector generator is busy
SW_HYPER    = $2003
SW_FIRE     = $2004
SW_COIN     = $2400
SW_START    = $2403
SW_THRUST   = $2405
SW_RIGHT    = $2406
SW_LEFT     = $2407
DVG_GO      = $3000
WATCHDOG    = $3400
VRAM        = $4000

; Vector generator words
OP_LABS     = $A0
HALT_HI     = $B0
JSRL_HI     = $C0
; The vector ROM's subroutine addresses (rom.inc, written by make_tables from
; lib/wire/rom.h): ROM_ASTEROID_0..3, ROM_SAUCER, ROM_COPYRIGHT, ROM_RESERVE_SHIP,
; ROM_CHAR_SPACE, ROM_CHAR_DIGIT_0..9.
        .include "rom.inc"
AST_SHAPES  = ROM_ASTEROID_0
SAUCER      = ROM_SAUCER
COPYRIGHT   = ROM_COPYRIGHT
RESERVE     = ROM_RESERVE_SHIP
CHAR_SPACE  = ROM_CHAR_SPACE

NUM_AST     = 6
NUM_SHOTS   = 4
SHOT_LIFE   = 60
RESPAWN     = 64        ; frames without a ship after a loss

; Keys as this program keeps them (bit set: pressed)
K_HYPER     = $01
K_FIRE      = $02
K_THRUST    = $04
K_RIGHT     = $08
K_LEFT      = $10

; Zero page
ticks   = $00           ; +1 every fourth interrupt
nmis    = $01
seen    = $02           ; the tick last started a frame on
half    = $03           ; 0: the list is being built in words $001.., 1: in $201..
lp      = $04           ; list pointer (2 bytes)
tmp     = $06           ; 2 bytes
keys    = $08
oldkeys = $09
credits = $0A
rng     = $0B
shipdir = $0C
shipx   = $0D           ; 2 bytes each; screen = value / 64
shipy   = $0F
shipwait = $11          ; frames until the ship comes back, 0: in play
oldcoin = $12
cnt     = $13
sx      = $14           ; LABS screen coordinates, 2 bytes each
sy      = $16
scale   = $18
ax      = $20           ; asteroids: x, y, dx, dy (lo/hi arrays)
axh     = $26
ay      = $2C
ayh     = $32
PLAYERS = $1C
SCORE   = $52           ; $52 tens and hundreds, $53 thousands and ten thousands
SHIPS   = $57
FRAMES  = $5C
adx     = $60
adxh    = $66
ady     = $6C
adyh    = $72
ashape  = $78
ux      = $80           ; saucer
uxh     = $81
uy      = $82
uyh     = $83
tx      = $88           ; shots
txh     = $8C
ty      = $90
tyh     = $94
tdx     = $98
tdxh    = $9C
tdy     = $A0
tdyh    = $A4
tlife   = $A8

        .code
reset:
        sei
        cld
        ldx #$FF
        txs
        lda #0
        tax
clear:  sta $00,x
        sta $0100,x
        sta $0200,x
        sta $0300,x
        inx
        bne clear
        lda #$5A
        sta rng
        jsr new_field
        jsr build
frame:
        sta WATCHDOG
        lda ticks
        cmp seen
        beq frame
        sta seen
        ; let the vector generator finish the list shown (bounded: the state PROM is not the arcade's)
        ldx #0
        ldy #4
wait:   lda SW_HALT
        bpl flip
        dex
        bne wait
        dey
        bne wait
flip:   lda #$01                ; word 0: a jump to the list just built
        sta VRAM
        lda half
        asl a
        ora #$E0
        sta VRAM+1
        sta DVG_GO
        inc FRAMES
        sta WATCHDOG
        lda half
        eor #1
        sta half
        jsr read_switches
        jsr coins
        lda PLAYERS
        beq idle
        jsr ship
        jsr shots
idle:   jsr rocks
        jsr saucer
        jsr collide
        jsr build
        jmp frame

; The switches into keys (the previous frame's into oldkeys).
read_switches:
        lda keys
        sta oldkeys
        lda #0
        ldx SW_HYPER
        bpl :+
        ora #K_HYPER
:       ldx SW_FIRE
        bpl :+
        ora #K_FIRE
:       ldx SW_THRUST
        bpl :+
        ora #K_THRUST
:       ldx SW_RIGHT
        bpl :+
        ora #K_RIGHT
:       ldx SW_LEFT
        bpl :+
        ora #K_LEFT
:       sta keys
        rts

; A coin (on its press) is a credit; START with a credit and no game starts one.
coins:
        lda SW_COIN
        and #$80
        tax
        eor oldcoin
        beq nocoin
        stx oldcoin
        txa
        beq nocoin
        lda credits
        cmp #9
        bcs nocoin
        inc credits
nocoin: lda PLAYERS
        bne :+
        lda credits
        beq :+
        lda SW_START
        bpl :+
        dec credits
        lda #1
        sta PLAYERS
        lda #3
        sta SHIPS
        lda #0
        sta SCORE
        sta SCORE+1
        sta shipwait
        jsr centre_ship
        jsr new_field
:       rts

centre_ship:
        lda #0
        sta shipx
        sta shipy
        sta shipdir
        lda #$80
        sta shipx+1
        sta shipy+1
        rts

; LEFT turns counterclockwise and wins over RIGHT; THRUST moves; HYPERSPACE jumps.
ship:
        lda shipwait
        beq live
        dec shipwait
        bne :+
        jsr centre_ship
:       rts
live:   lda keys
        and #K_LEFT
        beq :+
        lda shipdir
        clc
        adc #3
        sta shipdir
        jmp turned
:       lda keys
        and #K_RIGHT
        beq turned
        lda shipdir
        sec
        sbc #3
        sta shipdir
turned: lda keys
        and #K_HYPER
        beq :+
        lda oldkeys
        and #K_HYPER
        bne :+
        jsr random
        sta shipx+1
        jsr random
        sta shipy+1
:       lda keys
        and #K_THRUST
        beq nothrust
        jsr dir64
        clc
        lda shipx
        adc ship_dx_lo,x
        sta shipx
        lda shipx+1
        adc ship_dx_hi,x
        sta shipx+1
        clc
        lda shipy
        adc ship_dy_lo,x
        sta shipy
        lda shipy+1
        adc ship_dy_hi,x
        sta shipy+1
nothrust:
        lda keys                ; FIRE: a shot on the press only
        and #K_FIRE
        beq :+
        lda oldkeys
        and #K_FIRE
        bne :+
        jsr fire
:       rts

; X: the outline and velocity index of the ship's direction (rounded to 64 steps).
dir64:
        lda shipdir
        clc
        adc #2
        lsr a
        lsr a
        tax
        rts

fire:
        ldy #0
find:   lda tlife,y
        beq free
        iny
        cpy #NUM_SHOTS
        bne find
        rts
free:   lda #SHOT_LIFE
        sta tlife,y
        lda shipx
        sta tx,y
        lda shipx+1
        sta txh,y
        lda shipy
        sta ty,y
        lda shipy+1
        sta tyh,y
        jsr dir64
        lda shot_dx_lo,x
        sta tdx,y
        lda shot_dx_hi,x
        sta tdxh,y
        lda shot_dy_lo,x
        sta tdy,y
        lda shot_dy_hi,x
        sta tdyh,y
        rts

shots:
        ldy #NUM_SHOTS-1
shot1:  lda tlife,y
        beq shotn
        sec
        sbc #1
        sta tlife,y
        clc
        lda tx,y
        adc tdx,y
        sta tx,y
        lda txh,y
        adc tdxh,y
        sta txh,y
        clc
        lda ty,y
        adc tdy,y
        sta ty,y
        lda tyh,y
        adc tdyh,y
        sta tyh,y
shotn:  dey
        bpl shot1
        rts

rocks:
        ldx #NUM_AST-1
rock1:  clc
        lda ax,x
        adc adx,x
        sta ax,x
        lda axh,x
        adc adxh,x
        sta axh,x
        clc
        lda ay,x
        adc ady,x
        sta ay,x
        lda ayh,x
        adc adyh,x
        sta ayh,x
        dex
        bpl rock1
        rts

saucer:
        clc
        lda ux
        adc #$40
        sta ux
        lda uxh
        adc #0
        sta uxh
        lda FRAMES              ; every 128 frames a new course up or down
        and #$7F
        bne :+
        jsr random
        and #$40
        sta uy
:       lda uy
        beq :+
        lda FRAMES
        and #3
        bne :+
        inc uyh
:       rts

; Six asteroids from the left and bottom edges, and the saucer from the left.
new_field:
        ldx #NUM_AST-1
nf1:    jsr new_rock
        dex
        bpl nf1
        lda #0
        sta uxh
        lda #$30
        sta uyh
        rts

; Asteroid X anew at an edge, with a random course and shape.
new_rock:
        jsr random
        sta axh,x
        lda #0
        sta ayh,x
        sta ax,x
        sta ay,x
        jsr random
        and #$7F
        sbc #$40
        sta adx,x
        lda #0
        sbc #0
        sta adxh,x
        jsr random
        and #$3F
        ora #$20
        sta ady,x
        lda #0
        sta adyh,x
        jsr random
        and #3
        sta ashape,x
        rts

; An 8-bit Galois shift register.
random:
        lda rng
        lsr a
        bcc :+
        eor #$B8
:       sta rng
        rts

; Shots against asteroids (20 points) and the saucer (200); asteroids against the ship.
collide:
        ldy #NUM_SHOTS-1
c_shot: lda tlife,y
        beq c_next
        ldx #NUM_AST-1
c_rock: lda txh,y
        sec
        sbc axh,x
        jsr near
        bcs c_miss
        lda tyh,y
        sec
        sbc ayh,x
        jsr near
        bcs c_miss
        lda #0
        sta tlife,y
        jsr new_rock
        lda #$02
        jsr add_score
        jmp c_next
c_miss: dex
        bpl c_rock
        lda txh,y               ; the saucer
        sec
        sbc uxh
        jsr near
        bcs c_next
        lda tyh,y
        sec
        sbc uyh
        jsr near
        bcs c_next
        lda #0
        sta tlife,y
        sta uxh
        lda #$20
        jsr add_score
c_next: dey
        bpl c_shot
        lda PLAYERS
        beq c_done
        lda shipwait
        bne c_done
        ldx #NUM_AST-1
c_ship: lda shipx+1
        sec
        sbc axh,x
        jsr near
        bcs c_sn
        lda shipy+1
        sec
        sbc ayh,x
        jsr near
        bcs c_sn
        jsr new_rock
        jmp lose
c_sn:   dex
        bpl c_ship
c_done: rts

lose:   lda #RESPAWN
        sta shipwait
        dec SHIPS
        bne :+
        lda #0
        sta PLAYERS
:       rts

; Carry clear when the signed difference in A is within 8 (32 screen units).
near:   bpl :+
        eor #$FF
        clc
        adc #1
:       cmp #8
        rts

; A: BCD tens to add to the score.
add_score:
        sed
        clc
        adc SCORE
        sta SCORE
        lda SCORE+1
        adc #0
        sta SCORE+1
        cld
        rts

; ---- The display list, built in the half that is not shown.

; Appends the word A (low), X (high).
put:    sty tmp+1
        ldy #0
        sta (lp),y
        txa
        iny
        sta (lp),y
        ldy tmp+1
        clc
        lda lp
        adc #2
        sta lp
        bcc :+
        inc lp+1
:       rts

; LABS at sx, sy (screen units), scale in A; then the blank vector of that scale.
labs:   sta scale
        jsr labs_noblank
        lda #7                  ; the blank: opcode 7 - scale, brightness 0
        sec
        sbc scale
        and #$0F
        asl a
        asl a
        asl a
        asl a
        tax
        lda #0
        jsr put
        lda #0
        tax
        jmp put

; sx from the position value in A (low), X (high): screen x = value / 64.
at_x:   stx sx
        asl a
        rol sx
        asl a
        rol sx
        txa
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        sta sx+1
        rts

; sy from the position value in A, X: 128 + three quarters of value / 64.
at_y:   jsr at_x
        lda sx
        sta sy
        lda sx+1
        sta sy+1
        lsr sx+1                ; sx = (value / 64) / 4
        ror sx
        lsr sx+1
        ror sx
        sec
        lda sy
        sbc sx
        sta sy
        lda sy+1
        sbc sx+1
        sta sy+1
        clc
        lda sy
        adc #128
        sta sy
        lda sy+1
        adc #0
        sta sy+1
        rts

build:
        lda #2                  ; word $001 or $201
        sta lp
        lda half
        asl a
        asl a
        ora #>VRAM
        sta lp+1
        ldy #NUM_SHOTS-1
b_shot: lda tlife,y
        beq b_sn
        lda ty,y
        ldx tyh,y
        jsr at_y
        lda tx,y
        ldx txh,y
        jsr at_x
        lda #0
        jsr labs
        lda #0                  ; the dot: a zero vector at full brightness
        ldx #$70
        jsr put
        lda #0
        ldx #$F0
        jsr put
b_sn:   dey
        bpl b_shot
        lda uy                  ; the saucer
        ldx uyh
        jsr at_y
        lda ux
        ldx uxh
        jsr at_x
        lda #15
        jsr labs
        lda #<SAUCER
        ldx #>SAUCER | JSRL_HI
        jsr put
        lda PLAYERS             ; the ship
        beq b_rocks
        lda shipwait
        bne b_rocks
        lda shipy
        ldx shipy+1
        jsr at_y
        lda shipx
        ldx shipx+1
        jsr at_x
        lda #14
        jsr labs
        jsr dir64
        lda ship_ptr_lo,x
        sta tmp
        lda ship_ptr_hi,x
        sta tmp+1
        ldy #0
b_out:  lda (tmp),y
        sta (lp),y
        iny
        cpy #24
        bne b_out
        clc
        lda lp
        adc #24
        sta lp
        bcc b_rocks
        inc lp+1
b_rocks:
        ldy #NUM_AST-1
b_rock: lda ay,y
        ldx ayh,y
        jsr at_y
        lda ax,y
        ldx axh,y
        jsr at_x
        tya                     ; sizes by slot: large, large, medium, medium, small, small
        lsr a
        tax
        lda rock_scale,x
        jsr labs
        ldx ashape,y
        lda rock_lo,x
        pha
        lda #>AST_SHAPES | JSRL_HI
        cpx #2
        bcc :+
        lda #(>AST_SHAPES + 1) | JSRL_HI
:       tax
        pla
        jsr put
        dey
        bpl b_rock
        lda #<COPYRIGHT         ; copyright: a bare call, the subroutine places itself
        ldx #>COPYRIGHT | JSRL_HI
        jsr put
        lda #100                ; score: four digits, leading zeros blank, then a fixed 0
        sta sx
        lda #0
        sta sx+1
        lda #<876
        sta sy
        lda #>876
        sta sy+1
        lda #1
        jsr labs
        lda #0
        sta cnt                 ; 1 once a digit has been drawn
        lda SCORE+1
        jsr digit_hi
        lda SCORE+1
        jsr digit_lo
        lda SCORE
        jsr digit_hi
        lda #1
        sta cnt                 ; the tens digit is always drawn
        lda SCORE
        jsr digit_lo
        lda #0
        jsr digit
        lda PLAYERS             ; reserve ships, the one in play counted
        beq b_end
        lda #160
        sta sx
        lda #0
        sta sx+1
        lda #<852
        sta sy
        lda #>852
        sta sy+1
        lda #14
        sta scale
        jsr labs_noblank
        ldy SHIPS
        beq b_end
b_res:  lda #<RESERVE
        ldx #>RESERVE | JSRL_HI
        jsr put
        dey
        bne b_res
b_end:  lda #<508
        sta sx
        sta sy
        lda #>508
        sta sx+1
        sta sy+1
        lda #0
        sta scale
        jsr labs_noblank
        lda #$B0
        tax
        jmp put

; LABS at sx, sy with the scale already in scale, no blank vector.
labs_noblank:
        lda sy
        pha
        lda sy+1
        ora #OP_LABS
        tax
        pla
        jsr put
        lda scale
        asl a
        asl a
        asl a
        asl a
        ora sx+1
        tax
        lda sx
        jmp put

digit_hi:
        lsr a
        lsr a
        lsr a
        lsr a
        jmp digit_cnt
digit_lo:
        and #$0F
digit_cnt:
        bne digit
        ldx cnt
        bne digit
        lda #<CHAR_SPACE
        ldx #>CHAR_SPACE | JSRL_HI
        jmp put
; A call to the drawing of digit A.
digit:  tax
        lda #1
        sta cnt
        lda digit_lo_tab,x
        pha
        lda digit_hi_tab,x
        tax
        pla
        jmp put

nmi:    pha
        inc nmis
        lda nmis
        and #3
        bne :+
        inc ticks
:       pla
        rti

irq:    rti

        .rodata
rock_scale:     .byte 0, 15, 14
rock_lo:        .byte <ROM_ASTEROID_0, <ROM_ASTEROID_1, <ROM_ASTEROID_2, <ROM_ASTEROID_3
digit_lo_tab:   .byte <ROM_CHAR_DIGIT_0, <ROM_CHAR_DIGIT_1, <ROM_CHAR_DIGIT_2, <ROM_CHAR_DIGIT_3, <ROM_CHAR_DIGIT_4
                .byte <ROM_CHAR_DIGIT_5, <ROM_CHAR_DIGIT_6, <ROM_CHAR_DIGIT_7, <ROM_CHAR_DIGIT_8, <ROM_CHAR_DIGIT_9
digit_hi_tab:   .byte >ROM_CHAR_DIGIT_0 | JSRL_HI, >ROM_CHAR_DIGIT_1 | JSRL_HI, >ROM_CHAR_DIGIT_2 | JSRL_HI
                .byte >ROM_CHAR_DIGIT_3 | JSRL_HI, >ROM_CHAR_DIGIT_4 | JSRL_HI, >ROM_CHAR_DIGIT_5 | JSRL_HI
                .byte >ROM_CHAR_DIGIT_6 | JSRL_HI, >ROM_CHAR_DIGIT_7 | JSRL_HI, >ROM_CHAR_DIGIT_8 | JSRL_HI
                .byte >ROM_CHAR_DIGIT_9 | JSRL_HI
        .include "tables.inc"

        .segment "VECROM"
; Every word of the vector ROM returns at once: the player knows the addresses, not the
; drawings.  The copyright line's subroutine places itself, as the arcade's does: its own
; LABS (400, 134) at scale 1, then the return.
        .repeat COPYRIGHT - $0800
        .word $D000
        .endrepeat
        .word OP_LABS << 8 | 134, 1 << 12 | 400
        .repeat $0400 - (COPYRIGHT - $0800) - 2
        .word $D000
        .endrepeat

        .segment "STATEPROM"
        .res $100, $00

        .segment "VECTORS"
        .word nmi, reset, irq
