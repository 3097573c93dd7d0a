; A module of the demo courseware that the demo does not have (the practice lab, the
; laboratory): it says so on a screen of its own, waits for a key and hands back to the menu by
; starting TUPIX.EXE, as the courseware's modules do. TITLE is the module's name as the menu
; shows it: nasm -DTITLE="'Practice Lab'".
; Only what a CGA and the PC's BIOS offer: 40-column colour text, the cursor and the character
; services of int 10h, a key from int 16h.
%ifndef TITLE
  %fatal TITLE, the name of the module as the menu shows it, is not defined
%endif

%include "dos_exe.inc"

COLUMNS equ 40
BACKGROUND equ 10h                    ; blue
%strcat MODULE_LINE 'The ', TITLE

; A line of the screen: its row, its attribute and its text, centred.
%macro screen_line 3
  %strlen %%length %3
  db %1, (COLUMNS - %%length) / 2, BACKGROUND + (%2), %3, 0
%endmacro

dos_exe
  mov bx, kept_paragraphs     ; give back the rest, for the program started below
  mov ah, 4Ah                 ; ES is the PSP at the start
  int 21h

  mov ax, 0001h               ; 40 x 25 colour text
  int 10h
  mov ah, 01h                 ; no cursor
  mov cx, 2000h
  int 10h
  mov ax, 0600h               ; the whole screen in the background colour
  mov bh, BACKGROUND + 7
  xor cx, cx
  mov dx, (24 << 8) + COLUMNS - 1
  int 10h

  mov si, lines
next_line:
  lodsb
  cmp al, 0FFh
  je shown
  mov dh, al                  ; row
  lodsb
  mov dl, al                  ; column
  lodsb
  mov bl, al                  ; attribute
  xor bh, bh                  ; page 0
next_character:
  lodsb
  test al, al
  jz next_line
  mov ah, 02h
  int 10h
  mov ah, 09h
  mov cx, 1
  int 10h
  inc dl
  jmp next_character

shown:
  xor ah, ah                  ; wait for a key
  int 16h
  mov ax, 0003h               ; 80 columns again, as DOS had it
  int 10h

  mov [block + 4], cs
  mov [block + 8], cs
  mov [block + 12], cs
  mov [saved_sp], sp          ; DOS 2 returns from a program with its own stack
  mov [saved_ss], ss
  push cs
  pop es
  mov bx, block
  mov dx, program
  mov ax, 4B00h
  int 21h
  cli
  mov ss, [cs:saved_ss]
  mov sp, [cs:saved_sp]
  sti
  push cs
  pop ds
  jc not_started
  mov ah, 4Dh                 ; the menu's own status
  int 21h
  mov ah, 4Ch
  int 21h
not_started:
  mov dx, failed
  mov ah, 09h
  int 21h
  exit_with 1

lines:
  screen_line 2, 0Eh, 'Chemistry Demo'
  screen_line 9, 0Fh, MODULE_LINE
  screen_line 11, 07h, 'is not part of this demo.'
  screen_line 20, 0Bh, 'Press a key to return to the menu.'
  db 0FFh
program: db 'TUPIX.EXE', 0
tail: db 0, 13
fcb: times 16 db 0
block: dw 0, tail, 0, fcb, 0, fcb, 0     ; environment, command tail, two FCBs
saved_sp: dw 0
saved_ss: dw 0
failed: db 'TUPIX.EXE, the menu of this courseware, could not be started.', 13, 10, '$'
end_dos_exe
