export class LogicalSize {
  constructor(width: number, height: number);
  width: number;
  height: number;
  toPhysical(scaleFactor: number): PhysicalSize;
  toJSON(): { Logical: { width: number; height: number } };
}
export class PhysicalSize {
  constructor(width: number, height: number);
  width: number;
  height: number;
  toLogical(scaleFactor: number): LogicalSize;
  toJSON(): { Physical: { width: number; height: number } };
}
export class LogicalPosition {
  constructor(x: number, y: number);
  x: number;
  y: number;
  toPhysical(scaleFactor: number): PhysicalPosition;
  toJSON(): { Logical: { x: number; y: number } };
}
export class PhysicalPosition {
  constructor(x: number, y: number);
  x: number;
  y: number;
  toLogical(scaleFactor: number): LogicalPosition;
  toJSON(): { Physical: { x: number; y: number } };
}
export type Size = LogicalSize | PhysicalSize;
export type Position = LogicalPosition | PhysicalPosition;
