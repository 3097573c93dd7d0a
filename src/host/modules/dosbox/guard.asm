; GUARD.COM: stays resident in the DOS session that runs a module and watches the DOS call that
; starts a program (int 21h, AX=4B00h). When a program asks for TUPIX.EXE and the file is there,
; the courseware wants its menu program back: that is tupix itself, outside the session. The
; guard leaves a mark file on drive Y: (the session's private drive) and ends the asking program,
; so the session's batch runs on to its end and DOSBox closes; tupix sees the mark and starts
; again. Every other call goes on to DOS unchanged.
;
; Built with: nasm -f bin -o GUARD.COM guard.asm (the bytes are kept in guard_program.cpp).
bits 16
org 100h

start:
  jmp install

oldDos: dd 0                    ; the DOS entry before the guard
mark: db 'Y:\TUPIX.RUN', 0
ownName: db 'TUPIX.EXE', 0

dosCall:
  cmp ax, 4B00h
  jne toDos
  push ax
  push bx
  push cx
  push si
  push di
  ; The name part of the path at DS:DX: what follows the last "\", "/" or ":".
  mov si, dx
  mov bx, dx
.scan:
  lodsb
  test al, al
  jz .named
  cmp al, '\'
  je .part
  cmp al, '/'
  je .part
  cmp al, ':'
  jne .scan
.part:
  mov bx, si
  jmp .scan
.named:
  ; Compared with ownName, letters in either case, the terminating zero included.
  mov si, bx
  mov di, ownName
.compare:
  lodsb
  cmp al, 'a'
  jb .cased
  cmp al, 'z'
  ja .cased
  sub al, 20h
.cased:
  cmp al, [cs:di]
  jne .other
  inc di
  test al, al
  jnz .compare
  ; A missing TUPIX.EXE fails as DOS fails it: the call goes on to DOS.
  mov ax, 3D00h
  pushf
  call far [cs:oldDos]
  jc .other
  mov bx, ax
  mov ah, 3Eh
  pushf
  call far [cs:oldDos]
  push cs
  pop ds
  mov ah, 3Ch
  xor cx, cx
  mov dx, mark
  pushf
  call far [cs:oldDos]
  jc .end
  mov bx, ax
  mov ah, 3Eh
  pushf
  call far [cs:oldDos]
.end:
  ; Ends the asking program; DOS does not come back here.
  mov ax, 4C00h
  pushf
  call far [cs:oldDos]
.other:
  pop di
  pop si
  pop cx
  pop bx
  pop ax
toDos:
  jmp far [cs:oldDos]

; Everything from here on is freed when the guard stays resident.
install:
  mov ax, 3521h
  int 21h
  mov [oldDos], bx
  mov [oldDos + 2], es
  mov ax, 2521h
  mov dx, dosCall
  int 21h
  mov dx, (install - start + 100h + 15) / 16
  mov ax, 3100h
  int 21h
